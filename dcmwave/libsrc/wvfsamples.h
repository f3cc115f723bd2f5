// Sample buffers of one waveform channel: 8-bit and 16-bit arrays with their count and signedness.
#pragma once

#include "dcmwave/libsrc/wvfutils.h"

#include <dcmtk/ofstd/ofconsol.h>

// Gives callers one interface to a channel's samples, whether they are stored in 8 or 16 bits. The
// base methods work on bytes and counts and call the protected hooks to touch the typed array, so
// a class for another width has to supply hooks whose allocation and release types match. Copying
// is deleted, as two objects would otherwise delete the same array.
class WvfSamples
{
public:
    WvfSamples();
    virtual ~WvfSamples();
    WvfSamples(const WvfSamples&) = delete;
    WvfSamples& operator=(const WvfSamples&) = delete;

    virtual OFCondition allocate(const unsigned long& count, bool isSigned) = 0;
    virtual unsigned long getNumberOfSamples();
    virtual Uint16 getBitsAllocated() = 0;
    virtual OFCondition getSample(const unsigned long& index, double& value) = 0;
    virtual OFCondition getSamplesCopy(unsigned long& byteCount, Uint8*& data);
    virtual OFCondition getSamples(unsigned long& byteCount, Uint8*& data);
    // The argument's type picks the overload. A plain int converts equally well to Uint8 and
    // Sint16, so such a call is ambiguous without a cast.
    virtual OFCondition setSample(const unsigned long& index, const Uint8& value) = 0;
    virtual OFCondition setSample(const unsigned long& index, const Sint16& value) = 0;
    // Takes ownership of data on success; a null pointer is refused and the old samples remain.
    virtual OFCondition setSamples(const unsigned long& count, Uint8* data);
    virtual OFCondition print(OFConsole* console, const WVF_SAMPLE_INTERPRETATION& interpretation,
                              const double& factor, const double& baseline, const int& mode) = 0;
    virtual OFCondition freeMemory();
    virtual bool isSigned();

protected:
    virtual void releaseArray() = 0;
    virtual Uint8* arrayBytes() = 0;
    virtual void adoptArray(Uint8* data) = 0;

    unsigned long m_count;
    // Governs getSample(), whereas print() follows its interpretation argument.
    bool m_signed;
};

class Wvf8Samples : public WvfSamples
{
public:
    Wvf8Samples();
    ~Wvf8Samples() override;

    OFCondition allocate(const unsigned long& count, bool isSigned) override;
    Uint16 getBitsAllocated() override { return 8; }
    OFCondition getSample(const unsigned long& index, double& value) override;
    OFCondition setSample(const unsigned long& index, const Uint8& value) override;
    OFCondition setSample(const unsigned long& index, const Sint16& value) override;
    OFCondition print(OFConsole* console, const WVF_SAMPLE_INTERPRETATION& interpretation,
                      const double& factor, const double& baseline, const int& mode) override;
    // Declared outside the base class because the buffer's element type differs by width, so
    // callers need the concrete type.
    OFCondition writeInterleaved(Uint8* buffer, const unsigned long& stride, const unsigned long& offset);

protected:
    void releaseArray() override;
    Uint8* arrayBytes() override { return m_data; }
    void adoptArray(Uint8* data) override { m_data = data; }

private:
    Uint8* m_data;
};

class Wvf16Samples : public WvfSamples
{
public:
    Wvf16Samples();
    ~Wvf16Samples() override;

    OFCondition allocate(const unsigned long& count, bool isSigned) override;
    Uint16 getBitsAllocated() override { return 16; }
    OFCondition getSample(const unsigned long& index, double& value) override;
    OFCondition setSample(const unsigned long& index, const Uint8& value) override;
    OFCondition setSample(const unsigned long& index, const Sint16& value) override;
    OFCondition print(OFConsole* console, const WVF_SAMPLE_INTERPRETATION& interpretation,
                      const double& factor, const double& baseline, const int& mode) override;
    OFCondition writeInterleaved(Uint16* buffer, const unsigned long& stride, const unsigned long& offset);

protected:
    void releaseArray() override;
    // The bytes appear in the machine's own order: on a little-endian host, sample 0x0102 reads as
    // 02 then 01.
    Uint8* arrayBytes() override { return OFreinterpret_cast(Uint8*, m_data); }
    void adoptArray(Uint8* data) override { m_data = OFreinterpret_cast(Uint16*, data); }

private:
    Uint16* m_data;
};
