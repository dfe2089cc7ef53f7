#pragma once

#include "plugin/audio/CyclicBuffer.h"
#include "plugin/audio/Effect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zevo::platform
{
class RealFFT;
}

namespace zevo
{

// A short-time Fourier transform: the effect cuts its input into overlapping windowed frames of N
// samples, transforms each to a spectrum, lets its listeners look at or change the spectrum, transforms
// it back and overlap-adds the frames into its output.
//
// Frames start every hop = N / R samples (R the overlap, at least 1). Whatever the lengths of the blocks,
// the output is the input delayed by N - 1 samples (getLatency): the input and the output start with
// N - 1 samples of silence between them, N - hop of them in the input (so the first frame is transformed
// after a hop, and the start is as whole as the rest), and only samples that every overlapping frame has
// reached are read out.
//
// A spectrum holds N / 2 + 1 complex values as pairs of floats, DC to Nyquist (platform/VectorLibrary.h),
// with two more floats that stay 0. Nothing allocates while processing; setSize allocates.
template <class T>
class FFTBase : public Effect
{
public:
    // What sees every frame's spectrum: beginFrame of every listener, then processSpectrum of every
    // listener, then endFrame of every listener. A change in processSpectrum is heard in the output.
    class Transform
    {
    public:
        virtual ~Transform() = default;
        virtual void beginFrame(std::vector<T>&) {}
        virtual void processSpectrum(std::vector<T>& spectrum) = 0;
        virtual void endFrame(std::vector<T>&) {}
    };

    // Window flags.
    static constexpr uint8_t windowBeforeForward = 1;
    static constexpr uint8_t windowAfterInverse = 2;
    // The largest frame: the buffers hold 65536 samples, enough for two frames and a quarter of them
    // to spare for any block.
    static constexpr int32_t maxSize = 16384;
    static constexpr int32_t bufferCapacity = 65536;

    FFTBase(Radio* parent, int32_t size);
    ~FFTBase() override;

    // Sample memory: the general heap here.
    virtual T* allocate(int32_t count);
    virtual void free(T* memory);
    // Rebuilds everything for frames of N samples at the overlap set. N must be a power of two from 2
    // to maxSize; any other size leaves an FFT that passes silence (isUsable() false).
    virtual void setSize(int32_t size);
    // Lets go of the buffers.
    virtual void release();
    // The scaling of the two transforms: 1 and 1 here.
    virtual double getForwardScale() const { return 1.0; }
    virtual double getInverseScale() const { return 1.0; }
    virtual void writeInput(const Channel& channel);
    // Transforms every frame the input holds.
    virtual void processFrames();
    // Multiplies the N frame samples by the window of the window type (none for a type outside 0 .. 7).
    virtual void applyWindow(std::vector<T>& frame);
    virtual void forward(std::vector<T>& frame, std::vector<T>& spectrum) = 0;
    virtual void inverse(std::vector<T>& spectrum, std::vector<T>& frame) = 0;

    int32_t getLatency() const override;
    // The input gets its share of the silence, the output the rest; the spectrum is cleared.
    void reset() override;
    int32_t prepareOutput(Channel& output) override;
    int32_t processInPlace(Channel& channel) override { return process(channel, channel); }
    // Writes the input, transforms the frames and reads as many samples as the input had (within the
    // output's size).
    int32_t process(const Channel& input, Channel& output) override;
    using Effect::process;
    using Effect::processInPlace;

    // n samples, right-aligned: when fewer are finished, the first ones are 0. Without a destination
    // the finished samples are only skipped.
    void readOutput(T* destination, int32_t n);

    // Takes effect at the next setSize.
    void setOverlap(int32_t overlap) { overlap_ = overlap; }
    void setWindowType(int32_t type) { windowType_ = type; }
    void setWindowFlags(uint8_t flags) { windowFlags_ = flags; }
    void setGain(float gain) { gain_ = gain; }
    // Listeners are not owned; each is called once per frame, in the order added.
    void addListener(Transform* listener);
    void removeListener(Transform* listener);

    int32_t getSize() const { return size_; }
    int32_t getOverlap() const { return overlap_; }
    int32_t getHop() const { return hop_; }
    int32_t getWindowType() const { return windowType_; }
    uint8_t getWindowFlags() const { return windowFlags_; }
    float getGain() const { return gain_; }
    bool isUsable() const { return usable_; }
    static bool isUsableSize(int32_t size);
    // The samples held at each end: the input's not yet framed, the output's finished ones.
    int32_t getInputCount() const { return input_ ? input_->getCount() : 0; }
    int32_t getFinishedCount() const { return output_ ? output_->getCount() - pending_ : 0; }

protected:
    // Multiplies n samples in place.
    virtual void scale(T* data, int32_t n, T factor);
    // For a transform that cannot be had: from now until the next setSize the FFT passes silence.
    void disable();

private:
    void buildWindows();

    int32_t size_ = 0;
    int32_t overlap_ = 1;
    int32_t hop_ = 0;
    int32_t windowType_ = 0;
    uint8_t windowFlags_ = 0;
    float gain_ = 1.0f;
    bool usable_ = false;
    std::unique_ptr<CyclicBuffer<T>> input_;
    std::vector<T> frame_;
    std::vector<T> spectrum_;
    std::unique_ptr<CyclicBuffer<T>> output_;
    // The output's last samples that later frames still add to.
    int32_t pending_ = 0;
    std::map<int32_t, std::vector<T>> windows_;
    std::vector<Transform*> listeners_;
};

// The transforms of the platform's vector library, both scaled by 1/sqrt(N), so a frame that no
// listener changes comes back as it went in. A status other than success from the library is logged
// once ("error %d: %s" at level 3, "warning %d: %s" at level 1) until the next setSize or release.
template <class T>
class FFTIPP : public FFTBase<T>
{
public:
    using Channel = typename FFTBase<T>::Channel;

    FFTIPP(Radio* parent, int32_t size);
    ~FFTIPP() override;

    // Aligned memory of the vector library.
    T* allocate(int32_t count) override;
    void free(T* memory) override;
    void setSize(int32_t size) override;
    void release() override;
    // 1/sqrt(N) and sqrt(N).
    double getForwardScale() const override;
    double getInverseScale() const override;
    void forward(std::vector<T>& frame, std::vector<T>& spectrum) override;
    void inverse(std::vector<T>& spectrum, std::vector<T>& frame) override;

protected:
    void scale(T* data, int32_t n, T factor) override;
    void logStatus(int32_t status);

private:
    platform::RealFFT* spec_ = nullptr;
    bool statusLogged_ = false;
};

template <class T>
class FFT : public FFTIPP<T>
{
public:
    FFT(Radio* parent, int32_t size) : FFTIPP<T>(parent, size) {}
    ~FFT() override;
};

extern template class FFTBase<float>;
extern template class FFTIPP<float>;
extern template class FFT<float>;

} // namespace zevo
