/*
 * Keeps one named set of programs and passes the library's operations on to them, program by
 * program. A preset gets its programs from createPrograms or by copying another preset, and their
 * order is the module order that read and write depend on. apply and store move values between the
 * programs and their modules, while read and write move them between the programs and a document
 * entry. Category and name travel through a document as one title, which getTitle joins and
 * setName splits again.
 */
#include "documents/Preset.h"

#include "documents/Dictionary.h"
#include "documents/PresetsLibrary.h"
#include "foundation/Random.h"
#include "foundation/StringUtilities.h"


namespace zevo
{

Preset::Preset() = default;

Preset::Preset(PresetsLibrary* library) : library_(library), id_(makeId()) {}

Preset::Preset(const Preset& other)
    : library_(other.library_), id_(makeId()), category_(other.category_), name_(other.name_)
{
    for (const auto& program : other.programs_)
    {
        // The list owns its programs, so a new Program is built from each of the other's, and init
        // runs once it is in the list.
        programs_.push_back(std::make_unique<Program>(*program));
        programs_.back()->init();
    }
}

Preset::~Preset() = default;

std::string Preset::makeId()
{
    std::string id;
    for (int group = 0; group < 8; ++group)
    {
        // The bounds keep a group within four digits: 255 gives "00ff". Eight groups and seven
        // dashes make 39 characters.
        const std::string digits = toHex(uint64_t(randomInt(0, 65535)), 4);
        if (group > 0)
            id += "-";
        id += digits;
    }
    return id;
}

std::string Preset::getTitle(int32_t flags) const
{
    // With category "Bass", name "Sub" and a modified program, flags 7 give "Bass/Sub*" and flags
    // 2 give "Sub". An empty category adds no "/".
    std::string title;
    if (flags & titleCategory)
        title += category_;
    if (flags & titleName)
        title += (title.empty() ? "" : "/") + name_;
    if ((flags & titleModified) && isModified())
        title += "*";
    return title;
}

void Preset::setName(const std::string& text)
{
    name_ = text;
    for (size_t cut = name_.find('/'); cut != std::string::npos; cut = name_.find('/'))
    {
        // The category has to be cut out before name_ is shortened. It can't contain a "/" itself,
        // and "/Lead" leaves it empty with the name "Lead".
        category_ = name_.substr(0, cut);
        name_ = name_.substr(cut + 1);
    }
}

Program* Preset::getProgram(int32_t position) const
{
    if (position < 0 || size_t(position) >= programs_.size())
        return nullptr;
    return programs_[size_t(position)].get();
}

bool Preset::isModified() const
{
    for (const auto& program : programs_)
        if (program->isModified())
            return true;
    return false;
}

void Preset::createPrograms()
{
    programs_.clear();
    if (!library_)
        return;
    const int32_t count = library_->getModuleCount();
    for (int32_t i = 0; i < count; ++i)
    {
        programs_.push_back(std::make_unique<Program>(library_->getModule(i)));
        programs_.back()->init();
    }
}

void Preset::apply(int32_t realmMask)
{
    for (const auto& program : programs_)
        program->applyTo(realmMask);
}

void Preset::store()
{
    for (const auto& program : programs_)
        program->storeFrom();
}

void Preset::setModified(bool modified)
{
    for (const auto& program : programs_)
        program->setModified(modified);
}

void Preset::revert()
{
    for (const auto& program : programs_)
        if (program->isModified())
            program->revert();
}

void Preset::resetPrograms()
{
    for (const auto& program : programs_)
        program->resetToDefaults();
}

void Preset::exitPrograms()
{
    for (const auto& program : programs_)
        program->exit();
}

bool Preset::read(const Dictionary& entry)
{
    id_ = entry.getString("id");
    // The stored name is the full title: a name without "/" has no category, whatever this preset had.
    category_.clear();
    setName(entry.getString("name"));
    // Modules are matched to programs by position alone. Modules in the entry beyond the last
    // program are ignored.
    for (size_t i = 0; i < programs_.size(); ++i)
    {
        if (const Dictionary::View module = entry.getArrayItem("modules", uint32_t(i)))
            programs_[i]->read(*module);
        else
        {
            // The program keeps the defaults it set, so applying it later gives them again.
            programs_[i]->resetToDefaults();
            programs_[i]->storeFrom();
        }
    }
    // Resetting to defaults marks a program modified, so the mark is cleared only after the last
    // program has its values.
    setModified(false);
    return true;
}

bool Preset::write(Dictionary& entry) const
{
    entry.set("id", id_, 0, true);
    // titleFull leaves out the "*", so the mark of unsaved changes doesn't end up in the stored
    // name.
    entry.set("name", getTitle(titleFull), 0, true);
    const Dictionary::View modules = entry.addArray("modules");
    if (!modules)
        return true;
    for (const auto& program : programs_)
        if (const Dictionary::View module = modules->addDict("module"))
            program->write(*module);
    return true;
}

std::set<std::string> Preset::collectResources() const
{
    std::set<std::string> names;
    for (const auto& program : programs_)
    {
        const std::set<std::string> used = program->collectResources();
        names.insert(used.begin(), used.end());
    }
    return names;
}

} // namespace zevo
