#pragma once

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterAddress.h"
#include "documents/ParameterScheduler.h"
#include "documents/ParameterSection.h"
#include "foundation/Error.h"
#include "foundation/Radio.h"
#include "foundation/SharedObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

class File;
class ParameterManager;

// A plug-in's parameters as a tree of sections. The root is loaded from the plug-in specification and
// owns every parameter it declares; a section can be copied several times under its
// parent (one copy per channel, say), each copy telling its parameters apart by its index (0 for the
// section itself, 1 and up for the copies).
//
// Sharing: parameters of plug-in or program scope are one object for a section and all its copies (and
// for a tree and the trees copied from it); parameters of module or zone scope are copied. The trees
// that share parameters share one count, and the last of them deletes the shared parameters.
//
// The tree answers lookups by name and section index, keeps the list of host-visible parameters in host
// order, moves values between its parameters and documents, and sets the parameter a ParameterMessage
// names. Every parameter gets the tree's owner as its parent radio and its own tree section as its
// settings (ParameterSection).
//
// Entries in documents are named after the parameter's and the section's names reduced to ASCII letters
// and digits; a parameter whose name has no such form (empty, or starting with a digit) is refused when
// the plug-in specification is loaded.
//
// No lock: loading, replication and value transfers belong to the main thread; receive runs on the
// thread that transmits.
class Settings : public Radio, public SharedObject, public ParameterSection
{
public:
    // What the tree asks of the product's description: a parameter factory for the tree's owner, and the
    // samples per step of the scheduler. Unset, the tree uses a plain ParameterManager and the
    // scheduler's default granularity. Copies and sections use the description of their source.
    struct Description
    {
        std::function<std::unique_ptr<ParameterManager>(Radio* owner)> createParameterManager;
        ParameterScheduler::Granularity schedulerGranularity;
    };

    struct Section
    {
        std::string name;
        int32_t index = 0;
        std::unique_ptr<Settings> settings;
    };

    explicit Settings(Radio* owner, Description description = {});
    // A copy that shares other's count and owner: its module and zone parameters are new copies, the
    // others the same objects. Its own factory and scheduler; no specification.
    Settings(const Settings& other);
    // The same with another owner.
    Settings(const Settings& other, Radio* owner);
    Settings& operator=(const Settings&) = delete;
    // Deletes the own parameters, except shared ones while another tree still shares them.
    ~Settings() override;

    // Fills a tree that has no parameters and no sections yet from other (see the copy constructor). A
    // parameter the factory cannot copy is logged and left out; the first such error is the result.
    Error copy(const Settings& other);

    // --- Loading and structure -----------------------------------------------------------------------

    // Loads the plug-in specification and its list "parameters": sections first (each a child "section"
    // element with a "name"), then every entry through the factory; each parameter reads its entry and is
    // initialised. An entry whose class the factory does not know, or whose name cannot be stored, is
    // left out and the load goes on. An error that the factory or a parameter's read throws ends the
    // load: it is logged ("caught exception: ") and is the result, and the tree keeps what was read
    // before it. A file that does not load gives ErrorImportFailed and changes nothing.
    Error load(File& file);
    // Appends count copies of the section named so (index 0, found anywhere below this tree) to that
    // section's parent, with the indexes 1 to count, and rebuilds this tree's host list. Throws the name
    // (std::string) when there is no such section.
    void replicateSection(const std::string& name, int32_t count);

    Settings* getRoot() override;
    // Null at the root.
    Settings* getParentSection() const { return parent_; }
    Radio* getOwner() const { return owner_; }
    const std::string& getName() const { return name_; }
    int32_t getIndex() const override { return index_; }
    void setIndex(int32_t newIndex) { index_ = newIndex; }
    ParameterAddress getAddress() const { return {name_, index_}; }
    void setAddress(const ParameterAddress& address);
    bool isStepped() const override { return stepped_; }
    void setStepped(bool newStepped) { stepped_ = newStepped; }
    // The copy numbers (index + 1) of the levels from the root down whose name is shared with a sibling,
    // joined by "."; empty at the root and for names unique all the way up.
    std::string getPath() const override;

    // This tree's own parameters, in specification order, and its child sections.
    const std::vector<Parameter*>& getParameters() const { return parameters_; }
    const std::vector<Section>& getSections() const { return sections_; }
    const Dictionary& getSpecification() const { return specification_; }
    ParameterManager& getParameterManager() const { return *parameterManager_; }
    ParameterScheduler& getScheduler() const { return *scheduler_; }

    // The first child section of that name and index, searched among this tree's sections, then
    // depth-first below each; null when none.
    Settings* findSection(const std::string& sectionName, int32_t sectionIndex) const;
    // The parameters of this tree and every section below.
    int32_t countParameters() const;

    // --- Lookups -------------------------------------------------------------------------------------

    // The first parameter of the exact name, depth-first, in trees whose index is the given one; index 0
    // searches every tree. Null when none.
    Parameter* findParameter(const std::string& parameterName, int32_t sectionIndex) override;
    // The parameter's scope; 0 for a radio that is no parameter.
    int32_t getParameterScope(const Radio* parameter) const override;
    // The first parameter, depth-first through every tree, whose fitting name for that length is the text.
    Parameter* findParameterByFullName(const std::string& text, uint32_t maximumLength);
    // The direct child section under which findParameter succeeds; else this tree when it holds the
    // parameter itself; else null.
    Settings* findSectionOf(const std::string& parameterName, int32_t sectionIndex);
    // The normalised value of findParameter (name, 0); 0 when there is none.
    float getNormalizedValue(const std::string& parameterName);

    // --- Setting values by address (nothing happens for an address that names no parameter) --------

    // Positions that an enumeration does not have change nothing.
    // A bool value parameter takes the value; else a text enumeration selects choice 0 or 1.
    void setBool(const ParameterAddress& address, bool value, int32_t origin);
    // An integer value parameter takes the value; else an integer enumeration selects the choice at the
    // value, and so does a text enumeration.
    void setLong(const ParameterAddress& address, int32_t value, int32_t origin);
    // A float value parameter takes the value; else a float enumeration selects the choice at the nearest
    // whole number, a text enumeration the one at the value with its fraction dropped.
    void setFloat(const ParameterAddress& address, float value, int32_t origin);
    // A text parameter takes the text; else a custom parameter does.
    void setText(const ParameterAddress& address, const std::string& text, int32_t origin);

    // --- Host list -----------------------------------------------------------------------------------

    // Appends, depth-first, every parameter that is automatable or exported, then sorts the list stably
    // by version (smallest first). Every own parameter, listed or not, gets its tree as its settings.
    void collectHostParameters(std::vector<Parameter*>& list);
    void rebuildHostParameters();
    int32_t getHostParameterCount() const { return int32_t(hostParameters_.size()); }
    // Null outside the list.
    Parameter* getHostParameter(int32_t position) const;
    // The list's length for a parameter that is not in it.
    int32_t getHostParameterIndex(const Parameter* parameter) const override;

    // --- Values and documents ------------------------------------------------------------------------

    // Each own parameter of a matching scope and realm (any common bit) that is exported, or any with
    // force, reads its entry (found under its reduced name and its section index, or, in a copy, the
    // entry of that name that has no clone number); a parameter without an entry returns to its default
    // (origin 1). Then each section reads the entry named after it, when
    // there is one, without force.
    void readValues(const Dictionary& source, int32_t scopeMask, int32_t realmMask, bool force);
    // Each own parameter of a matching scope that is exported, or any with force, writes its entry; then
    // each section writes into an entry named after it (with "clone" for a copy), without force. A copy
    // without any matching parameter below it is left out.
    void writeValues(Dictionary& target, int32_t scopeMask, bool force) const;
    // Takes other's module-scope values, exported or not.
    void copyValuesFrom(Settings& other);

    // --- Scheduling, passed to the tree's scheduler ----------------------------------------------------

    void scheduleValue(const std::string& parameterName, int32_t offset, float value);
    bool getScheduledValue(const std::string& parameterName, int32_t offset, float* value);
    void clearScheduled();

    // --- Message bus ---------------------------------------------------------------------------------

    // Every own parameter gets the owner as parent and is initialised; then every section.
    void init() override;
    void exit() override;
    // The tree and its sections change owner; each parameter follows, except a module-scope parameter
    // that already has a parent.
    void setParent(Radio* newOwner) override;
    // A ParameterMessage sets the normalised value of the parameter it names (origin 3) and counts as
    // handled, even when it names none; anything else goes to the radio.
    bool receive(Message& message) override;
    // Own parameters of module or zone scope return to their defaults (origin 3); sections are left.
    virtual void resetToDefaults();
    // Every parameter sends its value again, own parameters first, then each section.
    void announceAll();

private:
    void loadParameters(const Dictionary& list);
    void collect(std::vector<Parameter*>& list);
    bool holdsMatching(int32_t scopeMask, bool force) const;
    static Dictionary::View findEntry(const Dictionary& source, const Parameter* parameter);
    Parameter* findOwn(const std::string& parameterName) const;
    void adoptOwner(Radio* newOwner);

    Description description_;
    Radio* owner_;
    std::unique_ptr<ParameterManager> parameterManager_;
    std::unique_ptr<ParameterScheduler> scheduler_;
    std::vector<Parameter*> parameters_;
    std::vector<Parameter*> hostParameters_;
    std::string name_;
    int32_t index_ = 0;
    std::vector<Section> sections_;
    Settings* parent_ = nullptr;
    Dictionary specification_;
    bool stepped_ = true;
};

} // namespace zevo
