// Sample buffers of one waveform channel: 8-bit and 16-bit arrays with their count and signedness.
#include "dcmwave/libsrc/wvfsamples.h"

#include <cstring>
#include <new>

// Stores a channel's samples as raw bit patterns in an owned array and gives them a sign only when
// they are read or printed. The base class handles the count, the byte access and the replacement
// of the buffer, and reaches the typed array through hooks that the 8-bit and 16-bit classes
// supply. A successful allocate() or setSamples() has to come before sample access. A count above
// zero goes with a non-null array, and the loops of writeInterleaved() rely on that.
WvfSamples::WvfSamples() : m_count(0), m_signed(true) {}

WvfSamples::~WvfSamples() {}

unsigned long WvfSamples::getNumberOfSamples()
{
    return m_count;
}

// Lends the internal array without a copy. It stays owned by this object, and the pointer goes
// stale with the next allocate(), setSamples() or freeMemory().
OFCondition WvfSamples::getSamples(unsigned long& byteCount, Uint8*& data)
{
    if (arrayBytes() == NULL)
        return EC_IllegalCall;
    // Bytes, not samples: 3 samples of 16 bits give 2 * 3 = 6.
    byteCount = (getBitsAllocated() / 8) * m_count;
    data = arrayBytes();
    return EC_Normal;
}

// The caller owns the copy and must release it with delete[]. Later changes to this buffer do not
// reach it.
OFCondition WvfSamples::getSamplesCopy(unsigned long& byteCount, Uint8*& data)
{
    if (arrayBytes() == NULL)
        return EC_IllegalCall;
    byteCount = getBitsAllocated() * m_count / 8;
    data = new (std::nothrow) Uint8[byteCount == 0 ? 1 : byteCount];
    if (data == NULL)
        return EC_MemoryExhausted;
    if (byteCount > 0)
        memcpy(data, arrayBytes(), byteCount);
    return EC_Normal;
}

// The data must have been allocated with new[] of the buffer's own sample type.
OFCondition WvfSamples::setSamples(const unsigned long& count, Uint8* data)
{
    if (data == NULL)
        return EC_IllegalCall;
    // The old array is deleted before the new one is adopted, so data must not be the pointer lent
    // by getSamples(). The count is in samples, not bytes, and m_signed keeps its value.
    freeMemory();
    adoptArray(data);
    m_count = count;
    return EC_Normal;
}

OFCondition WvfSamples::freeMemory()
{
    releaseArray();
    m_count = 0;
    return EC_Normal;
}

bool WvfSamples::isSigned()
{
    return m_signed;
}

Wvf8Samples::Wvf8Samples() : m_data(NULL) {}

// The array is freed here because the base destructor runs after the derived part is gone and
// could no longer reach this class's releaseArray().
Wvf8Samples::~Wvf8Samples()
{
    releaseArray();
}

void Wvf8Samples::releaseArray()
{
    delete[] m_data;
    m_data = NULL;
}

OFCondition Wvf8Samples::allocate(const unsigned long& count, bool isSigned)
{
    // This also zeroes the count, so a failed allocation leaves an empty buffer. After success the
    // samples are uninitialised until they are set.
    freeMemory();
    // An empty channel still gets one element, so the pointer is non-null and getSamples()
    // succeeds with 0 bytes.
    m_data = new (std::nothrow) Uint8[count == 0 ? 1 : count];
    if (m_data == NULL)
        return EC_MemoryExhausted;
    m_count = count;
    m_signed = isSigned;
    return EC_Normal;
}

OFCondition Wvf8Samples::getSample(const unsigned long& index, double& value)
{
    if (m_data == NULL || index >= m_count)
        return EC_IllegalCall;
    // Storage is unsigned, so the Sint8 cast restores the sign: 0xFE gives -2 when signed and 254
    // otherwise.
    value = m_signed ? OFstatic_cast(double, OFstatic_cast(Sint8, m_data[index]))
                     : OFstatic_cast(double, m_data[index]);
    return EC_Normal;
}

OFCondition Wvf8Samples::setSample(const unsigned long& index, const Uint8& value)
{
    if (m_data == NULL || index >= m_count)
        return EC_IllegalCall;
    m_data[index] = value;
    return EC_Normal;
}

// A 16-bit argument is refused whatever its value, so nothing is narrowed: even 5 passed as Sint16
// fails.
OFCondition Wvf8Samples::setSample(const unsigned long&, const Sint16&)
{
    return EC_IllegalCall;
}

// With stride 3 and offset 1, samples 0, 1 and 2 land at 1, 4 and 7. No buffer size is passed, so
// the caller must provide room up to index (m_count - 1) * stride + offset.
OFCondition Wvf8Samples::writeInterleaved(Uint8* buffer, const unsigned long& stride,
                                          const unsigned long& offset)
{
    if (buffer == NULL)
        return EC_IllegalCall;
    for (unsigned long i = 0; i < m_count; ++i)
        buffer[i * stride + offset] = m_data[i];
    return EC_Normal;
}

OFCondition Wvf8Samples::print(OFConsole* console, const WVF_SAMPLE_INTERPRETATION& interpretation,
                               const double& factor, const double& baseline, const int& mode)
{
    if (m_data == NULL || console == NULL)
        return EC_IllegalCall;
    bool asSigned = false;
    // The interpretation argument decides the sign here, not m_signed: 0xFF prints as -1 for SB
    // and as 255 for UB or AB.
    switch (interpretation)
    {
    case WVF_SI_SB:
        asSigned = true;
        if (mode != 0 && mode != 1)
            return EC_IllegalParameter;
        break;
    case WVF_SI_UB:
        if (mode != 0 && mode != 1)
            return EC_IllegalParameter;
        break;
    case WVF_SI_AB:
        if (mode != 0 && mode != 1)
            return makeWvfError("Unknown calibration mode");
        break;
    default:
        return makeWvfError("Sample Interpretation not supported for dump");
    }
    // The argument checks come before the lock, so none of their returns can leave the console
    // locked.
    STD_NAMESPACE ostream& out = console->lockCerr();
    for (unsigned long i = 0; i < m_count; ++i)
    {
        const long raw =
            asSigned ? OFstatic_cast(long, OFstatic_cast(Sint8, m_data[i])) : OFstatic_cast(long, m_data[i]);
        // Mode 0 prints the stored number, mode 1 the scaled one: raw -2 with factor 0.5 and
        // baseline 10 gives 9.
        if (mode == 0)
            out << raw << " ";
        else
            out << (baseline + factor * OFstatic_cast(double, raw)) << " ";
    }
    console->unlockCerr();
    return EC_Normal;
}

Wvf16Samples::Wvf16Samples() : m_data(NULL) {}

Wvf16Samples::~Wvf16Samples()
{
    releaseArray();
}

void Wvf16Samples::releaseArray()
{
    delete[] m_data;
    m_data = NULL;
}

OFCondition Wvf16Samples::allocate(const unsigned long& count, bool isSigned)
{
    freeMemory();
    m_data = new (std::nothrow) Uint16[count == 0 ? 1 : count];
    if (m_data == NULL)
        return EC_MemoryExhausted;
    m_count = count;
    m_signed = isSigned;
    return EC_Normal;
}

OFCondition Wvf16Samples::getSample(const unsigned long& index, double& value)
{
    if (m_data == NULL || index >= m_count)
        return EC_IllegalCall;
    value = m_signed ? OFstatic_cast(double, OFstatic_cast(Sint16, m_data[index]))
                     : OFstatic_cast(double, m_data[index]);
    return EC_Normal;
}

// The byte is widened without a sign, so 0xFF is stored as 255 even in a signed buffer.
OFCondition Wvf16Samples::setSample(const unsigned long& index, const Uint8& value)
{
    if (m_data == NULL || index >= m_count)
        return EC_IllegalCall;
    m_data[index] = value;
    return EC_Normal;
}

OFCondition Wvf16Samples::setSample(const unsigned long& index, const Sint16& value)
{
    if (m_data == NULL || index >= m_count)
        return EC_IllegalCall;
    // The cast keeps the bit pattern: -1 is stored as 65535, and getSample() returns -1 again when
    // m_signed is true.
    m_data[index] = OFstatic_cast(Uint16, value);
    return EC_Normal;
}

// Stride and offset count 16-bit elements, not bytes: with stride 2 and offset 1, sample 3 goes to
// element 7, which starts at byte 14.
OFCondition Wvf16Samples::writeInterleaved(Uint16* buffer, const unsigned long& stride,
                                           const unsigned long& offset)
{
    if (buffer == NULL)
        return EC_IllegalCall;
    for (unsigned long i = 0; i < m_count; ++i)
        buffer[i * stride + offset] = m_data[i];
    return EC_Normal;
}

OFCondition Wvf16Samples::print(OFConsole* console, const WVF_SAMPLE_INTERPRETATION& interpretation,
                                const double& factor, const double& baseline, const int& mode)
{
    if (m_data == NULL || console == NULL)
        return EC_IllegalCall;
    bool asSigned = false;
    // Only SS and US are accepted for this width; 0xFFFF prints as -1 for SS and as 65535 for US.
    switch (interpretation)
    {
    case WVF_SI_SS:
        asSigned = true;
        if (mode != 0 && mode != 1)
            return makeWvfError("Unknown calibration mode");
        break;
    case WVF_SI_US:
        if (mode != 0 && mode != 1)
            return EC_IllegalParameter;
        break;
    default:
        return makeWvfError("Sample Interpretation not supported for dump");
    }
    STD_NAMESPACE ostream& out = console->lockCerr();
    for (unsigned long i = 0; i < m_count; ++i)
    {
        const long raw =
            asSigned ? OFstatic_cast(long, OFstatic_cast(Sint16, m_data[i])) : OFstatic_cast(long, m_data[i]);
        if (mode == 0)
            out << raw << " ";
        else
            out << (baseline + factor * OFstatic_cast(double, raw)) << " ";
    }
    console->unlockCerr();
    return EC_Normal;
}
