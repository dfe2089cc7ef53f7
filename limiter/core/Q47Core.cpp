/*
 * Runs a limiter behind status-returning calls, with a bank of programs, favourite slots and a
 * descriptor around one processing state. The constructor builds these in turn and ends by loading
 * program 0; usable() then decides whether later calls may go on. A parameter change is clamped to
 * 0..1, stored in the current program and passed by apply() to the processing state, and
 * setProgram() sends a whole program the same way. Audio takes a separate path through runBlock(),
 * which checks the core, the suspended flag and the buffers before handing the block to the state.
 * Favourites hold program indexes, so they follow a position in the bank and not its contents.
 */
#include "limiter/core/Q47Core.h"

#include "limiter/core/FastDecibels.h"
#include "limiter/core/Q47Parameters.h"
#include "limiter/core/Q47Status.h"
#include "limiter/core/Q47Text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <system_error>

namespace zevo
{

namespace
{

// NaN counts as 0: a value that is not a number must not reach the kernel's states.
float clampNormalized(float value)
{
    // The comparison is negated so that NaN, for which it is false, takes this branch together
    // with the negatives: -0.2 and NaN give 0, 1.7 gives 1.
    if (!(value >= 0.0f))
    {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

bool inRange(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

void setText(char (&field)[Q47Descriptor::textSize], const char* text)
{
    // Zeroes the whole field first, because the descriptor is copied out as bytes and the tail
    // after the text goes with it.
    std::memset(field, 0, sizeof field);
    Q47Text(field, sizeof field).append(text);
}

std::string_view programName(const Q47Program& program)
{
    return Q47Text::field(program.name, Q47Program::nameSize);
}

} // namespace

Q47Core::Q47Core(float sampleRate, int32_t* status)
{
    // Clears padding as well as fields, since getDescriptor() copies raw bytes to the caller.
    std::memset(&descriptor_, 0, sizeof descriptor_);
    descriptor_.size = descriptorSize;
    descriptor_.parameterCount = parameterCount;
    descriptor_.programCount = programCount;
    descriptor_.favoriteCount = favoriteCount;
    descriptor_.inputCount = 2;
    descriptor_.outputCount = 2;
    descriptor_.meterCount = Q47State::meterCount;
    descriptor_.indicatorCount = Q47State::indicatorCount;
    // Four characters fill the field exactly, so it has no terminator and must not be read as a C
    // string.
    std::memcpy(descriptor_.code, "74QR", 4);
    descriptor_.version = version;
    setText(descriptor_.name, "Q47");
    setText(descriptor_.category, "Limiter");
    setText(descriptor_.vendor, "Kelto");
    descriptor_.currentProgram = 0;
    descriptor_.favoriteMarks = 0;
    // Starts suspended; build() lifts this as its last step, after program 0 has been loaded.
    descriptor_.suspended = 1;

    buildStatus_ = build(sampleRate);
    if (status)
    {
        *status = buildStatus_;
    }
}

// Allocates with nothrow and reports each failure as a status. An early return leaves ready_
// false, which makes usable() answer with the stored build status from then on.
int32_t Q47Core::build(float sampleRate)
{
    state_.reset(new (std::nothrow) Q47State);
    if (!state_)
    {
        return Q47Status::generalOutOfMemory;
    }
    if (const int32_t result = state_->init(sampleRate); result != Q47Status::success)
    {
        return result;
    }

    bank_.reset(new (std::nothrow) Q47Program[programCount]());
    if (!bank_)
    {
        return Q47Status::deadParameter;
    }
    favorites_.reset(new (std::nothrow) int32_t[favoriteCount]);
    if (!favorites_)
    {
        return Q47Status::favoriteOff;
    }
    // -1 marks an empty slot.
    std::fill(favorites_.get(), favorites_.get() + favoriteCount, -1);

    // "Neutral Setting 1" to "Neutral Setting 128"; the first eight fill the favourite slots.
    const Q47Program& neutral = state_->getTemplate();
    for (int32_t i = 0; i < programCount; ++i)
    {
        char buffer[Q47Program::nameSize];
        // The first two characters are a mark column, as in markedName(): for i = 0 the buffer
        // becomes "1 Neutral Setting 1", for i = 8 it stays "  Neutral Setting 9". The stored name
        // starts after that column.
        Q47Text(buffer, sizeof buffer)
            .append("  ")
            .append(programName(neutral))
            .append(' ')
            .appendInteger(i + 1);
        if (i < favoriteCount)
        {
            buffer[0] = static_cast<char>('1' + i);
        }
        Q47Program& program = bank_[i];
        // Copies the template's values along with its name; the name is then replaced.
        program = neutral;
        std::memset(program.name, 0, sizeof program.name);
        Q47Text(program.name, sizeof program.name).append(buffer + 2);
        // A digit in the mark column assigns the slot: '1' puts program 0 into slot 0, '8' puts
        // program 7 into slot 7. A blank assigns none.
        if (buffer[0] >= '1' && buffer[0] <= '8')
        {
            favorites_[buffer[0] - '1'] = i;
        }
    }
    ready_ = true;

    descriptor_.currentProgram = 0;
    const int32_t result = setProgram(0);
    if (result == Q47Status::success)
    {
        setSuspended(false);
    }
    return result;
}

Q47Core::~Q47Core()
{
    // state_ is null when its allocation failed. The delay lines are released while the kernel
    // that holds them still exists.
    if (state_)
    {
        state_->getKernel().releaseDelayLines();
    }
    state_.reset();
    bank_.reset();
    favorites_.reset();
}

// The descriptor's layout is fixed, so its flag stays a plain int32_t, shared through an atomic reference.
bool Q47Core::isSuspended() const
{
    // atomic_ref needs a non-const object, hence the cast; the load does not change the field.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(descriptor_.suspended))
               .load(std::memory_order_relaxed) != 0;
}

void Q47Core::setSuspended(bool suspended)
{
    std::atomic_ref<int32_t>(descriptor_.suspended).store(suspended ? 1 : 0, std::memory_order_relaxed);
}

// Returns 0 or the negative build status. Callers test it as a condition, which relies on success
// being 0.
int32_t Q47Core::usable() const
{
    return ready_ ? Q47Status::success : buildStatus_;
}

int32_t Q47Core::precheck(const void* out) const
{
    if (const int32_t status = usable())
    {
        return status;
    }
    return out ? Q47Status::success : Q47Status::deadParameter;
}

int32_t Q47Core::precheck(int32_t index, int32_t count) const
{
    if (const int32_t status = usable())
    {
        return status;
    }
    return inRange(index, count) ? Q47Status::success : Q47Status::indexOutOfBounds;
}

int32_t Q47Core::precheck(const void* out, int32_t index, int32_t count) const
{
    if (const int32_t status = precheck(out))
    {
        return status;
    }
    return inRange(index, count) ? Q47Status::success : Q47Status::indexOutOfBounds;
}

// ---- Parameters

void Q47Core::apply(int32_t index, float value)
{
    Q47ParameterInfo& record = state_->getParameter(index);
    record.value = value;
    float plain = 0.0f;
    switch (record.curve)
    {
    case Q47ParameterInfo::curveLinear:
        plain = record.minimum + (record.maximum - record.minimum) * value;
        break;
    case Q47ParameterInfo::curveQuadratic:
        // Release reaches its action and its record in seconds.
        plain = (record.minimum + (record.maximum - record.minimum) * value * value) * 0.001f;
        break;
    case Q47ParameterInfo::curveSwitch:
        // Exactly 0.5 is still off.
        plain = value > 0.5f ? 1.0f : 0.0f;
        break;
    default:
        break;
    }
    if (record.apply)
    {
        // The action gets the new value as an argument; the record's plain field still holds the
        // previous one at this point.
        record.apply(*state_, plain);
    }
    record.plain = plain;
    if (record.format)
    {
        record.format(plain, record.displayText);
    }
}

// Writes to the current program in the bank as well as to the processing state, so an edit is part
// of that program and is still there after switching away and back.
int32_t Q47Core::setParameter(int32_t index, float value)
{
    if (const int32_t status = precheck(index, parameterCount))
    {
        return status;
    }
    const float v = clampNormalized(value);
    bank_[descriptor_.currentProgram].values[index] = v;
    apply(index, v);
    return Q47Status::success;
}

// Reads the bank and not the live record. The two can differ after setProgramRecord() or
// setBank(), which replace stored values without applying them.
int32_t Q47Core::getParameter(int32_t index, float* value) const
{
    if (const int32_t status = precheck(value, index, parameterCount))
    {
        return status;
    }
    *value = bank_[descriptor_.currentProgram].values[index];
    return Q47Status::success;
}

int32_t Q47Core::getParameterDefault(int32_t index, float* value) const
{
    if (const int32_t status = precheck(value, index, parameterCount))
    {
        return status;
    }
    *value = state_->getTemplate().values[index];
    return Q47Status::success;
}

int32_t Q47Core::getParameterInfo(int32_t index, Q47ParameterInfo* info) const
{
    if (const int32_t status = precheck(info, index, parameterCount))
    {
        return status;
    }
    *info = state_->getParameter(index);
    return Q47Status::success;
}

// The index is checked here because toNormalized() answers a bad one with 0, which would pass for
// a value. On a core that was not built it also gives 0, and setParameter() then returns the build
// status.
int32_t Q47Core::setParameterPlain(int32_t index, float plain)
{
    if (!inRange(index, parameterCount))
    {
        return Q47Status::indexOutOfBounds;
    }
    return setParameter(index, toNormalized(index, plain));
}

// Stays in the units of the record's range: a quadratic 0.5 over 10 to 1000 gives 257.5, without
// the 0.001 that apply() uses. A switch is not rounded to 0 or 1 here.
float Q47Core::toPlain(int32_t index, float value) const
{
    if (!state_ || !inRange(index, parameterCount))
    {
        return 0.0f;
    }
    const Q47ParameterInfo& record = state_->getParameter(index);
    switch (record.curve)
    {
    case Q47ParameterInfo::curveLinear:
    case Q47ParameterInfo::curveSwitch:
        return record.minimum + value * (record.maximum - record.minimum);
    case Q47ParameterInfo::curveQuadratic:
        return record.minimum + value * value * (record.maximum - record.minimum);
    default:
        return 0.0f;
    }
}

// Inverse of toPlain(): over a quadratic range of 10 to 1000, 257.5 gives the ratio 247.5 / 990 =
// 0.25 and the root 0.5.
float Q47Core::toNormalized(int32_t index, float plain) const
{
    if (!state_ || !inRange(index, parameterCount))
    {
        return 0.0f;
    }
    const Q47ParameterInfo& record = state_->getParameter(index);
    // These two exits clamp the result and also keep a range whose ends are equal away from the
    // division below.
    if (plain <= record.minimum)
    {
        return 0.0f;
    }
    if (plain >= record.maximum)
    {
        return 1.0f;
    }
    const float ratio = (plain - record.minimum) / (record.maximum - record.minimum);
    switch (record.curve)
    {
    case Q47ParameterInfo::curveLinear:
    case Q47ParameterInfo::curveSwitch:
        return ratio;
    case Q47ParameterInfo::curveQuadratic:
        return static_cast<float>(std::sqrt(static_cast<double>(ratio)));
    default:
        return 0.0f;
    }
}

// Gives a normalized value. Empty text gives 0, the bottom of the range, while text without a
// number is read as plain 0: over -30 to 0, "" gives 0.0 and "abc" gives 1.0. Text after the
// number is ignored, so "-6 dB" reads as -6.
float Q47Core::parseParameter(int32_t index, const char* text) const
{
    if (!text || *text == '\0')
    {
        return 0.0f;
    }
    // Read like atof, in the C locale: leading blanks, an optional sign, then as much of a number
    // as there is (0 when there is none).
    const char* first = text;
    while (*first == ' ' || (*first >= '\t' && *first <= '\r'))
    {
        ++first;
    }
    // from_chars takes a minus sign but rejects a plus, so the plus is skipped by hand.
    if (*first == '+')
    {
        ++first;
    }
    double number = 0.0;
    const auto result = std::from_chars(first, first + std::strlen(first), number);
    if (result.ec != std::errc())
    {
        number = 0.0;
    }
    return toNormalized(index, static_cast<float>(number));
}

// ---- Programs and bank

int32_t Q47Core::setProgram(int32_t program)
{
    if (const int32_t status = precheck(program, programCount))
    {
        return status;
    }
    descriptor_.currentProgram = program;
    float* values = bank_[program].values;
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        // Clamped values are written back, because records copied in by setProgramRecord() or
        // setBank() have not been checked until now.
        values[i] = clampNormalized(values[i]);
        apply(i, values[i]);
    }
    return Q47Status::success;
}

int32_t Q47Core::getProgram() const
{
    return descriptor_.currentProgram;
}

int32_t Q47Core::setProgramName(const char* name)
{
    if (const int32_t status = precheck(name))
    {
        return status;
    }
    Q47Program& program = bank_[descriptor_.currentProgram];
    // Clears the old name first so that no tail of a longer one stays in the record, which
    // getProgramRecord() and getBank() copy out whole.
    std::memset(program.name, 0, sizeof program.name);
    Q47Text(program.name, sizeof program.name).append(name);
    return Q47Status::success;
}

// Writes the name after a two-character column, the slot digit and a blank or two blanks, and
// returns the slot counted from 1, or 0 for none. A program in several slots shows the lowest: in
// slots 2 and 4 it reads "3 " and returns 3. The caller checks the program and that size is at
// least 1.
int32_t Q47Core::markedName(int32_t program, char* text, int32_t size) const
{
    Q47Text out(text, static_cast<size_t>(size));
    for (int32_t slot = 0; slot < favoriteCount; ++slot)
    {
        if (favorites_[slot] == program)
        {
            out.append(static_cast<char>('1' + slot)).append(' ').append(programName(bank_[program]));
            return slot + 1;
        }
    }
    out.append("  ").append(programName(bank_[program]));
    return Q47Status::success;
}

// With favourite marks on, a positive result is the program's slot counted from 1 and not an
// error; failures are negative.
int32_t Q47Core::getProgramName(int32_t program, char* text, int32_t size) const
{
    // A buffer that cannot hold even the terminator is as good as none.
    if (const int32_t status = precheck(size < 1 ? nullptr : text, program, programCount))
    {
        return status;
    }
    text[0] = '\0';
    if (!descriptor_.favoriteMarks)
    {
        Q47Text(text, static_cast<size_t>(size)).append(programName(bank_[program]));
        return Q47Status::success;
    }
    return markedName(program, text, size);
}

int32_t Q47Core::getCurrentProgramName(char* text, int32_t size) const
{
    return getProgramName(descriptor_.currentProgram, text, size);
}

// Only replaces the stored record. If it is the current program, the processing state keeps its
// old values until setProgram() loads it.
int32_t Q47Core::setProgramRecord(int32_t program, const Q47Program* record)
{
    if (const int32_t status = precheck(record, program, programCount))
    {
        return status;
    }
    bank_[program] = *record;
    return Q47Status::success;
}

int32_t Q47Core::getProgramRecord(int32_t program, Q47Program* record) const
{
    if (const int32_t status = precheck(record, program, programCount))
    {
        return status;
    }
    *record = bank_[program];
    return Q47Status::success;
}

// Reads exactly programCount records, so the caller's array must hold that many. As with a single
// record, nothing is applied until the next setProgram().
int32_t Q47Core::setBank(const Q47Program* programs)
{
    if (const int32_t status = precheck(programs))
    {
        return status;
    }
    std::copy(programs, programs + programCount, bank_.get());
    return Q47Status::success;
}

int32_t Q47Core::getBank(Q47Program* programs) const
{
    if (const int32_t status = precheck(programs))
    {
        return status;
    }
    std::copy(bank_.get(), bank_.get() + programCount, programs);
    return Q47Status::success;
}

// Copies the current program, name included, over another. Favourite slots keep pointing at the
// same indexes.
int32_t Q47Core::copyProgramTo(int32_t program)
{
    if (const int32_t status = precheck(program, programCount))
    {
        return status;
    }
    if (program == descriptor_.currentProgram)
    {
        return Q47Status::targetOutOfBounds;
    }
    bank_[program] = bank_[descriptor_.currentProgram];
    return Q47Status::success;
}

// ---- Favourites

int32_t Q47Core::setFavorite(int32_t slot, int32_t program)
{
    if (const int32_t status = precheck(slot, favoriteCount))
    {
        return status;
    }
    if (program >= programCount)
    {
        return Q47Status::targetOutOfBounds;
    }
    favorites_[slot] = program < 0 ? -1 : program;
    return program < 0 ? Q47Status::favoriteOff : Q47Status::success;
}

// The out-pointer is written for an empty slot too: it receives -1 and the status is favoriteOff.
int32_t Q47Core::getFavorite(int32_t slot, int32_t* program) const
{
    if (const int32_t status = precheck(program, slot, favoriteCount))
    {
        return status;
    }
    *program = favorites_[slot];
    return inRange(*program, programCount) ? Q47Status::success : Q47Status::favoriteOff;
}

// Takes -1 for the current program. The result counts slots from 1 so that 0 can mean none,
// whereas the other favourite calls count from 0. On a new core, setFavorite(2, 5) puts program 5
// in slots 2 and 5, and this returns 3 for it.
int32_t Q47Core::getFavoriteSlot(int32_t program) const
{
    if (program == -1)
    {
        program = descriptor_.currentProgram;
    }
    if (const int32_t status = precheck(program, programCount))
    {
        return status;
    }
    for (int32_t slot = 0; slot < favoriteCount; ++slot)
    {
        if (favorites_[slot] == program)
        {
            return slot + 1;
        }
    }
    return 0;
}

int32_t Q47Core::selectFavorite(int32_t slot)
{
    if (const int32_t status = precheck(slot, favoriteCount))
    {
        return status;
    }
    // An empty slot leaves the current program as it is.
    if (!inRange(favorites_[slot], programCount))
    {
        return Q47Status::favoriteOff;
    }
    return setProgram(favorites_[slot]);
}

// Changes only how getProgramName() writes names; the slots stay as they are, and
// exportBankSource() marks names regardless.
int32_t Q47Core::setFavoriteMarks(bool on)
{
    descriptor_.favoriteMarks = on ? 1 : 0;
    return Q47Status::success;
}

// ---- The core

int32_t Q47Core::getDescriptor(Q47Descriptor* descriptor) const
{
    if (!descriptor)
    {
        return Q47Status::deadParameter;
    }
    if (descriptor->size < 1)
    {
        return Q47Status::favoriteOff;
    }
    // The suspended flag may change on another thread; everything before it is fixed.
    Q47Descriptor copy;
    std::memcpy(&copy, &descriptor_, offsetof(Q47Descriptor, suspended));
    // Loaded atomically instead of being part of the memcpy, which would race with suspend() or
    // resume() on another thread. It is the last field, so the copy above can simply stop before
    // it.
    copy.suspended = isSuspended() ? 1 : 0;
    std::memcpy(descriptor, &copy, static_cast<size_t>(std::min(descriptor->size, descriptorSize)));
    return Q47Status::success;
}

// Raises the flag without waiting: a block that has already passed the check in runBlock() runs to
// its end. isProcessing() tells whether one is under way.
int32_t Q47Core::suspend()
{
    setSuspended(true);
    return Q47Status::success;
}

int32_t Q47Core::resume()
{
    setSuspended(false);
    return Q47Status::success;
}

bool Q47Core::isProcessing() const
{
    return state_ && state_->isBusy();
}

int32_t Q47Core::command(int32_t code)
{
    if (const int32_t status = usable())
    {
        return status;
    }
    return state_->command(code);
}

// The text lives in the core's own buffer, so the next call overwrites it and it goes away with
// the core. A code outside the table, such as -2200, is written out as a number after "UNKNOWN ".
const char* Q47Core::getStatusText(int32_t code)
{
    struct Named
    {
        int32_t code;
        const char* text;
    };
    static constexpr Named names[] = {
        {Q47Status::success, "SUCCESS"},
        {Q47Status::indexOutOfBounds, "INDEX OOB"},
        {Q47Status::deadParameter, "DEAD PARAM"},
        {Q47Status::favoriteOff, "FAVORITE OFF"},
        {Q47Status::suspended, "SUSPENDED"},
        {Q47Status::noFile, "NO FILE"},
        {Q47Status::textNull, "TEXT NULL"},
        {Q47Status::targetOutOfBounds, "TARGET OOB"},
        {Q47Status::generalOutOfMemory, "GENERAL OOM"},
    };
    Q47Text text(statusText_, sizeof statusText_);
    const auto named =
        std::find_if(std::begin(names), std::end(names), [code](const Named& n) { return n.code == code; });
    if (named != std::end(names))
    {
        text.append(named->text);
    }
    else
    {
        text.append("UNKNOWN ").appendInteger(code);
    }
    return statusText_;
}

int32_t Q47Core::exportBankSource(const char* folder) const
{
    if (const int32_t status = usable())
    {
        return status;
    }
    char fileName[64];
    Q47Text(fileName, sizeof fileName)
        .append(Q47Text::field(descriptor_.name, Q47Descriptor::textSize))
        .append("_presets.dat");
    const std::string path = folder ? std::string(folder) + "/" + fileName : std::string(fileName);
    // Everything goes to a temporary file that takes the final name only once it is complete, so
    // an interrupted export does not leave half a bank under that name.
    const std::string temporary = path + ".tmp";

    std::FILE* file = std::fopen(temporary.c_str(), "w+");
    if (!file)
    {
        return Q47Status::noFile;
    }

    char line[512];
    const std::string_view name = Q47Text::field(descriptor_.name, Q47Descriptor::textSize);
    std::fputs(Q47Text(line, sizeof line)
                   .append("\n//\tpreset bank of ")
                   .appendInteger(programCount)
                   .append(" programs for ")
                   .appendInteger(parameterCount)
                   .append("-knob ")
                   .append(name)
                   .append(", with favorite indicators.\n")
                   .c_str(),
               file);
    std::fputs("const fxbank presets = {\n", file);

    // A quarter of the bank: with 128 programs a break follows programs 31, 63 and 95, and none
    // follows the last.
    const int32_t group = programCount > 32 ? programCount / 4 : programCount;
    for (int32_t i = 0; i < programCount; ++i)
    {
        char marked[32];
        markedName(i, marked, sizeof marked);
        Q47Text text(line, sizeof line);
        text.append("/*").appendInteger(i, 3).append(" */{ ").append('"').append(marked).append('"');
        // Pads the names so that the value columns line up: "1 Neutral Setting 1" has 19
        // characters and gets 4 blanks.
        text.appendBlanks(23 - static_cast<int32_t>(std::strlen(marked)));
        for (const float value : bank_[i].values)
        {
            text.append(", ").appendFixed(value, 6, false, 8).append('f');
        }
        text.append(i == programCount - 1 ? " }\n" : " },\n");
        if ((i + 1) % group == 0 && i + 1 < programCount)
        {
            text.append("//\tbank break [")
                .appendInteger(i)
                .append("]-/-[")
                .appendInteger(i + 1)
                .append("]\n");
        }
        std::fputs(text.c_str(), file);
    }
    std::fputs("};\n", file);

    // Must be read before fclose(), which ends the life of the stream.
    const bool written = !std::ferror(file);
    // fclose() comes first so that the file is closed whatever happened before. It also flushes,
    // so a full disk may show up only here. The rename runs last and only if both checks passed.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return Q47Status::noFile;
    }
    return Q47Status::success;
}

// ---- Signal path

int32_t Q47Core::runBlock(const float* const* inputs, float* const* outputs, int32_t frames, bool replace)
{
    if (const int32_t status = usable())
    {
        return status;
    }
    if (isSuspended())
    {
        return Q47Status::suspended;
    }
    // A block without frames reads and writes no buffer, so it needs none; it still clears the meters.
    if (frames > 0 && (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]))
    {
        return Q47Status::deadParameter;
    }
    state_->run(inputs, outputs, frames, replace);
    return Q47Status::success;
}

int32_t Q47Core::processReplacing(const float* const* inputs, float* const* outputs, int32_t frames)
{
    return runBlock(inputs, outputs, frames, true);
}

// Adds the result to what the outputs already hold, so they must contain valid samples beforehand.
int32_t Q47Core::process(const float* const* inputs, float* const* outputs, int32_t frames)
{
    return runBlock(inputs, outputs, frames, false);
}

// The value is written even when the status is suspended, and is then the one last stored. A peak
// of 0.5 is about -6.02 dB and reads 0.90. The scale is not clamped: a peak of 0 reads about
// -11.7, and peaks above 1.0 read more than 1.
int32_t Q47Core::getMeter(int32_t index, float* value) const
{
    if (const int32_t status = precheck(value, index, Q47State::meterCount))
    {
        return status;
    }
    const float meter = state_->getMeter(index);
    // Peaks read 1.0 at 0 dBFS and 0 at −60 dBFS; the reduction values as they are.
    *value = index == 4 || index == 5 ? meter : fastDecibels(meter) * (1.0f / 60.0f) + 1.0f;
    return isSuspended() ? Q47Status::suspended : Q47Status::success;
}

// Follows getMeter() in filling the value while suspended as well. The state has a single
// indicator, turned here into 0.0 or 1.0.
int32_t Q47Core::getIndicator(int32_t index, float* value) const
{
    if (const int32_t status = precheck(value, index, Q47State::indicatorCount))
    {
        return status;
    }
    *value = state_->getIndicator() ? 1.0f : 0.0f;
    return isSuspended() ? Q47Status::suspended : Q47Status::success;
}

// Returns a latency and not a status, so a core that was not built answers 0 instead of an error
// code.
int32_t Q47Core::getLatency() const
{
    return ready_ ? state_->getKernel().getLatency() : 0;
}

} // namespace zevo
