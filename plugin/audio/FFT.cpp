/*
 * Runs a stream through overlapping FFT frames and back. process() writes samples to an input
 * ring; processFrames() takes a frame every hop_ samples, transforms it, shows the spectrum to the
 * listeners, transforms it back and overlap-adds it into an output ring, from which readOutput()
 * takes what no later frame will change. FFTBase keeps the rings, windows and timing, and FFTIPP
 * supplies the transforms through the platform's vector library. setSize() builds all of this
 * state, and an unusable size makes process() give silence.
 */
#include "plugin/audio/FFT.h"

#include "foundation/Logger.h"
#include "platform/VectorLibrary.h"
#include "plugin/audio/FFTWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace zevo
{

template <class T>
FFTBase<T>::FFTBase(Radio* parent, int32_t size) : Effect(parent)
{
    FFTBase::setSize(size);
}

template <class T>
FFTBase<T>::~FFTBase()
{
    FFTBase::release();
}

template <class T>
T* FFTBase<T>::allocate(int32_t count)
{
    // Returns null both for a count of zero or less and when memory runs out, as nothrow new does
    // not throw.
    return count > 0 ? new (std::nothrow) T[static_cast<size_t>(count)] : nullptr;
}

template <class T>
void FFTBase<T>::free(T* memory)
{
    delete[] memory;
}

template <class T>
bool FFTBase<T>::isUsableSize(int32_t size)
{
    // Only powers of two pass: 1024 does, 1000 does not.
    return size >= 2 && size <= maxSize && std::has_single_bit(static_cast<uint32_t>(size));
}

template <class T>
void FFTBase<T>::setSize(int32_t size)
{
    release();
    size_ = size;
    usable_ = isUsableSize(size);
    overlap_ = std::max(overlap_, 1);
    if (!usable_)
    {
        hop_ = 0;
        frame_.clear();
        spectrum_.clear();
        windows_.clear();
        return;
    }
    frame_.assign(static_cast<size_t>(size) + 1, T());
    // A size of 1024 with an overlap of 4 gives a hop of 256. The lower bound of 1 matters when
    // the overlap exceeds the size: a hop of 0 would keep processFrames() looping forever.
    hop_ = std::clamp(static_cast<int32_t>(std::nearbyint(double(size) / overlap_)), 1, size);
    input_ = std::make_unique<CyclicBuffer<T>>(bufferCapacity);
    output_ = std::make_unique<CyclicBuffer<T>>(bufferCapacity);
    // Must follow the creation of the rings, because reset() fills them with their starting
    // silence and skips that when they are absent.
    reset();
    buildWindows();
}

template <class T>
void FFTBase<T>::release()
{
    input_.reset();
    output_.reset();
    pending_ = 0;
}

template <class T>
void FFTBase<T>::disable()
{
    usable_ = false;
    // With usable_ cleared first, process() takes its silent path and never touches the rings
    // released here.
    FFTBase::release();
}

template <class T>
void FFTBase<T>::buildWindows()
{
    windows_.clear();
    for (int32_t type = 0; type < FFTWindow::typeCount; ++type)
    {
        // Every window type is built in advance, so applyWindow() only has to look one up while
        // audio runs.
        const std::vector<float> window = FFTWindow::build(type, size_);
        windows_[type] = std::vector<T>(window.begin(), window.end());
    }
}

template <class T>
void FFTBase<T>::reset()
{
    Effect::reset();
    spectrum_.assign(usable_ ? static_cast<size_t>(size_) + 3 : 0, T());
    pending_ = 0;
    if (!input_ || !output_)
        return;
    // N - 1 samples of silence between input and output make every block length come out whole. The
    // input's share, N - hop, is silent wherever fewer frames overlap than further on.
    const int32_t inputShare = size_ - hop_;
    // For a size of 1024 and a hop of 256, the input gets 768 zeros and the output 255, together
    // the 1023 that getLatency() reports. The first frame is then complete after 256 new samples,
    // just as the 255 zeros run out.
    input_->clear();
    input_->writeZeros(inputShare);
    output_->clear();
    output_->writeZeros(size_ - 1 - inputShare);
}

template <class T>
int32_t FFTBase<T>::getLatency() const
{
    return usable_ ? size_ - 1 : 0;
}

template <class T>
int32_t FFTBase<T>::prepareOutput(Channel& output)
{
    output.setLength(0);
    return 0;
}

template <class T>
void FFTBase<T>::writeInput(const Channel& channel)
{
    if (input_)
        input_->write(channel.getData(), channel.getLength());
}

template <class T>
void FFTBase<T>::applyWindow(std::vector<T>& frame)
{
    const auto found = windows_.find(windowType_);
    if (found == windows_.end() || frame.size() < static_cast<size_t>(size_))
        return;
    const T* window = found->second.data();
    T* samples = frame.data();
    for (int32_t i = 0; i < size_; ++i)
        samples[i] *= window[i];
    // The frame has one element more than the transform size; it is cleared so that nothing stale
    // stays behind the windowed samples.
    if (frame.size() > static_cast<size_t>(size_))
        frame[static_cast<size_t>(size_)] = T();
}

template <class T>
void FFTBase<T>::scale(T* data, int32_t n, T factor)
{
    for (int32_t i = 0; i < n; ++i)
        data[i] *= factor;
}

template <class T>
void FFTBase<T>::processFrames()
{
    if (!usable_ || !input_ || !output_)
        return;
    const T factor = static_cast<T>(gain_ * FFTWindow::normalization(windowType_, overlap_));
    while (input_->getCount() >= size_)
    {
        input_->peek(frame_.data(), size_);
        // Only the hop is consumed; the other size_ - hop_ samples stay in the ring as the start
        // of the next frame.
        input_->skip(hop_);
        // Zeros and denormals become +0, so no frame runs on the slow path of denormal arithmetic.
        for (int32_t i = 0; i < size_; ++i)
        {
            // The mask selects the exponent bits of a 32-bit IEEE float, which are all zero just
            // for zeros and denormals. memcpy reads them without breaking the aliasing rules.
            uint32_t bits;
            std::memcpy(&bits, &frame_[static_cast<size_t>(i)], sizeof bits);
            if ((bits & 0x7f800000u) == 0)
                frame_[static_cast<size_t>(i)] = T();
        }
        if (windowFlags_ & windowBeforeForward)
            applyWindow(frame_);
        forward(frame_, spectrum_);
        // Separate loops, so every listener has begun the frame before the first one processes it,
        // and all have processed it before any ends it.
        for (Transform* listener : listeners_)
            listener->beginFrame(spectrum_);
        for (Transform* listener : listeners_)
            listener->processSpectrum(spectrum_);
        for (Transform* listener : listeners_)
            listener->endFrame(spectrum_);
        inverse(spectrum_, frame_);
        if (windowFlags_ & windowAfterInverse)
            applyWindow(frame_);
        scale(frame_.data(), size_, factor);
        // pending_ counts the samples at the ring's end that later frames still add to. With a
        // size of 1024 and a hop of 256, the first frame writes all 1024 and leaves 768 pending;
        // the next adds to those 768 and writes 256 new ones.
        output_->overlapAdd(frame_.data(), pending_);
        output_->write(frame_.data() + pending_, size_ - pending_);
        pending_ = size_ - hop_;
    }
}

template <class T>
void FFTBase<T>::readOutput(T* destination, int32_t n)
{
    if (n <= 0)
        return;
    const int32_t finished = std::max(getFinishedCount(), 0);
    const int32_t m = std::min(finished, n);
    if (!destination)
    {
        if (output_)
            output_->skip(m);
        return;
    }
    // A shortfall becomes zeros in front: with 500 finished samples and 512 wanted, 12 zeros come
    // first.
    std::fill(destination, destination + (n - m), T());
    if (output_)
        output_->read(destination + (n - m), m);
}

template <class T>
int32_t FFTBase<T>::process(const Channel& input, Channel& output)
{
    const int32_t length = std::max(input.getLength(), 0);
    const int32_t produced = std::min(output.getSize(), length);
    if (!usable_)
    {
        std::fill(output.getData(), output.getData() + produced, T());
        output.setLength(produced);
        return produced;
    }
    // In pieces that the two rings hold whatever the block length.
    const int32_t piece = bufferCapacity / 4;
    for (int32_t offset = 0; offset < length; offset += piece)
    {
        const int32_t n = std::min(piece, length - offset);
        // Each piece is copied to the ring before the output for the same offset is written, so
        // input and output may be the same channel.
        input_->write(input.getData() + offset, n);
        processFrames();
        // An output smaller than the input still has to use up its share of the ring. If 100 of
        // 256 samples fit, the other 156 are read and discarded, which keeps both rings in step.
        const int32_t kept = std::clamp(produced - offset, 0, n);
        readOutput(output.getData() + offset, kept);
        readOutput(nullptr, n - kept);
    }
    output.setLength(produced);
    return produced;
}

template <class T>
void FFTBase<T>::addListener(Transform* listener)
{
    // A listener is registered once at most; a second entry would have it called twice for each
    // frame.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

template <class T>
void FFTBase<T>::removeListener(Transform* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class T>
FFTIPP<T>::FFTIPP(Radio* parent, int32_t size) : FFTBase<T>(parent, size)
{
    // The base constructor ran only its own setSize(), without a transform; this call sets
    // everything up again and creates spec_.
    FFTIPP::setSize(size);
}

template <class T>
FFTIPP<T>::~FFTIPP()
{
    FFTIPP::release();
}

template <class T>
T* FFTIPP<T>::allocate(int32_t count)
{
    return platform::allocateFloats(count);
}

template <class T>
void FFTIPP<T>::free(T* memory)
{
    platform::freeFloats(memory);
}

template <class T>
void FFTIPP<T>::logStatus(int32_t status)
{
    // Logs the first status that is not OK and stays quiet until setSize() or release() clears the
    // flag, so a repeated failure cannot flood the log.
    if (status == platform::vectorOk || statusLogged_)
        return;
    statusLogged_ = true;
    if (Logger* logger = getLogger())
    {
        if (status < 0)
            logger->log(3, "error %d: %s", static_cast<int>(status), platform::vectorStatusText(status));
        else
            logger->log(1, "warning %d: %s", static_cast<int>(status), platform::vectorStatusText(status));
    }
}

template <class T>
void FFTIPP<T>::setSize(int32_t size)
{
    FFTBase<T>::setSize(size);
    statusLogged_ = false;
    // The order of the next power of two; a size that is not one of them has no transform.
    const double next = size > 0 ? double(std::bit_ceil(static_cast<uint32_t>(size))) : 0.0;
    // For 1024 the order is 10. The quotient of two logarithms can land just below the whole
    // number, so it is rounded; truncation could give 9.
    const auto order = static_cast<int32_t>(size > 0 ? std::nearbyint(std::log(next) / std::log(2.0)) : 0);
    if (!this->isUsable())
    {
        logStatus(platform::vectorBadOrder);
        return;
    }
    const platform::VectorStatus status =
        platform::createRealFFT(spec_, order, platform::FFTScaling::bySqrtN);
    logStatus(status);
    // Without a transform, forward() and inverse() do nothing; disabling makes process() output
    // silence instead of frames that were never transformed.
    if (!spec_)
        this->disable();
}

template <class T>
void FFTIPP<T>::release()
{
    if (spec_)
        logStatus(platform::freeRealFFT(spec_));
    spec_ = nullptr;
    statusLogged_ = false;
    FFTBase<T>::release();
}

template <class T>
double FFTIPP<T>::getForwardScale() const
{
    // The reciprocal of getInverseScale(): a size of 1024 gives 1/32 here and 32 there.
    return 1.0 / std::sqrt(double(this->getSize()));
}

template <class T>
double FFTIPP<T>::getInverseScale() const
{
    return std::sqrt(double(this->getSize()));
}

template <class T>
void FFTIPP<T>::forward(std::vector<T>& frame, std::vector<T>& spectrum)
{
    if (spec_)
        platform::forwardRealFFT(frame.data(), spectrum.data(), spec_);
}

template <class T>
void FFTIPP<T>::inverse(std::vector<T>& spectrum, std::vector<T>& frame)
{
    if (spec_)
        platform::inverseRealFFT(spectrum.data(), frame.data(), spec_);
}

template <class T>
void FFTIPP<T>::scale(T* data, int32_t n, T factor)
{
    platform::multiplyByConstant(factor, data, n);
}

template <class T>
FFT<T>::~FFT() = default;

// The template bodies are in this source file, so float, instantiated here, is the type other
// sources can link against.
template class FFTBase<float>;
template class FFTIPP<float>;
template class FFT<float>;

} // namespace zevo
