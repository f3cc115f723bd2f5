// Frame, session and stop rules of an SD-card stream.
#include "recording/SDCardScanner.h"

#include <algorithm>

SDCardStep CSDCardScanner::Take(uint16_t word)
{
    // Counting starts with the second word: the first one is read before the loop.
    if (m_nWord > 0 && ++m_nSinceMatch > kSessionWordsInterval)
    {
        m_nSinceMatch = 0;
        if (m_nFirstSession != -1)
            ++m_nMismatches;
    }
    ++m_nWord;

    SDCardStep step;
    const DeviceWord w(word);
    const int type = w.Type();
    const int subtype = w.Subtype();
    // The card stores no button state: subtypes 2 and 3 of a channel-1 word carry its session id.
    const bool session = type == kChannel1Word && (subtype == 2 || subtype == 3);
    if (!session && w.IsLowBattery())
    {
        m_bLowBattery = true;
        m_bLowBatteryInFrame = true;
    }

    // The empty tail is a row of zero words; anything else between them breaks the row, so that stray
    // zero samples spread over a long recording never add up to a tail.
    if (session || type != kChannel1Word || w.Value() != 0)
        m_nZeroRun = 0;

    if (session)
        TakeSession(w);
    else if (type == kChannel1Word)
        TakeChannel1(w, step);
    else if (type == kChannel2Word)
        TakeChannel2(w, step);
    else if (type == kAuxiliaryWord)
        TakeAuxiliary(w);
    else
        TakeFrameEnd(w, step);

    if (type != kFrameEndWord)
        ++m_nFrameWords;
    if (m_bStopOnMismatch && m_nMismatches > kMaxMismatches)
        m_bStop = true;
    return step;
}

void CSDCardScanner::TakeChannel1(const DeviceWord& w, SDCardStep& step)
{
    if (++m_nCh1 > kMaxChannelWords)
        m_bFaulty = true;
    step.m_kind = SDCardStep::kChannel1;
    step.m_dSample = w.Value() / 2.0;
    if (m_nLastChannel == kChannel1Word)
    {
        if (w.Value() == 0)
        {
            if (++m_nZeroRun > kZeroTail)
                m_bStop = true;
        }
        else
        {
            ++m_nOrderErrors;
            ++m_totals.m_nOrderErrors;
            m_nZeroRun = 0;
            if (m_pListener)
                m_pListener->OnOrderError(m_nWord, m_nPrevCounter + 1, 0, m_nFrameWords + 1);
        }
    }
    m_nLastChannel = kChannel1Word;
    step.m_bRecordDue = m_nPrevCounter != -1;
}

void CSDCardScanner::TakeChannel2(const DeviceWord& w, SDCardStep& step)
{
    if (++m_nCh2 > kMaxChannelWords)
        m_bFaulty = true;
    step.m_kind = SDCardStep::kChannel2;
    step.m_dSample = w.Value() / 2.0;
    if (m_nLastChannel == kChannel2Word)
    {
        ++m_nOrderErrors;
        ++m_totals.m_nOrderErrors;
        if (m_pListener)
            m_pListener->OnOrderError(m_nWord, m_nPrevCounter + 1, 1, m_nFrameWords + 1);
    }
    m_nLastChannel = kChannel2Word;
}

void CSDCardScanner::TakeAuxiliary(const DeviceWord& w)
{
    // A card holds no text answers: only status words belong in its stream.
    if (w.Subtype() != DeviceSubtype::kStatusWord)
    {
        m_bFaulty = true;
        return;
    }
    const int index = m_status.m_words.m_nIndex;
    m_status.m_words.File(w.Value());
    if (index == 10)
    {
        m_status.m_nMaskedWord10 = w.Value() & 0x7FF;
        m_status.m_nDoubledWord9 = m_status.m_words.m_words[9];
    }
}

void CSDCardScanner::TakeSession(const DeviceWord& w)
{
    // The session id closes a data frame, after its 61 channel words.
    if (m_nCh1 + m_nCh2 != kChannelWordsBeforeSession)
    {
        m_bFaulty = true;
        return;
    }
    ++m_nSessionWords;
    int& part = w.Subtype() == 2 ? m_nSessionHigh : m_nSessionLow;
    if (part != -1)
    {
        // A part repeated before its partner arrived: neither can be trusted.
        m_nSessionHigh = -1;
        m_nSessionLow = -1;
        return;
    }
    part = w.Value();
    if (m_nSessionHigh != -1 && m_nSessionLow != -1)
    {
        const int id = m_nSessionHigh * 4096 + m_nSessionLow;
        m_nSessionHigh = -1;
        m_nSessionLow = -1;
        TrackSession(id);
    }
}

void CSDCardScanner::TrackSession(int id)
{
    if (m_nFirstSession == -1)
    {
        m_nFirstSession = id;
        m_totals.m_nFirstSession = id;
        m_nChanges = 0;
        if (m_pListener)
            m_pListener->OnFirstSession(id);
    }
    else if (id == m_nFirstSession)
    {
        m_nMismatches = 0;
        m_nSinceMatch = 0;
    }
    else
    {
        ++m_nChangesInFrame;
        ++m_nChanges;
        ++m_nMismatches;
        ++m_totals.m_nSessionErrors;
        m_bFaulty = true;
        if (m_pListener)
            m_pListener->OnSessionError(m_nWord, m_nFirstSession, id);
    }
}

void CSDCardScanner::Marker(SDCardStep& step, int16_t code, int32_t c1, int32_t c2, int32_t c3, int64_t value)
{
    step.m_bHasMarker = true;
    step.m_marker.code = code;
    step.m_marker.SetChannelInt(0, c1);
    step.m_marker.SetChannelInt(1, c2);
    step.m_marker.SetChannelInt(2, c3);
    step.m_marker.value = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
}

void CSDCardScanner::TakeFrameEnd(const DeviceWord& w, SDCardStep& step)
{
    step.m_kind = SDCardStep::kFrameEnd;
    const int counter = w.Value();
    const auto& words = m_status.m_words.m_words;
    const int statusCount = m_status.m_words.m_nIndex;
    const bool statusFrame =
        statusCount == DeviceFrame::kStatusFrameWords && words[0] == 0 && words[12] == DeviceFrame::kEndMark;
    const bool eventFrame =
        statusCount == DeviceFrame::kEventFrameWords && words[0] == 1 && words[12] == DeviceFrame::kEndMark;

    int64_t count = 0;
    int previous = m_nPrevCounter;
    bool stopAfterFrame = false;
    if (statusFrame || eventFrame)
    {
        // Status and event frames repeat the counter of the frame before them. Before the first frame
        // end there is no counter to step back.
        if (previous != -1)
            previous = DeviceFrame::PreviousCounter(previous);
        if (statusFrame)
            m_status.m_bStatusFrame = true;
        else if (words[1] >= 1 && words[1] <= 4)
            m_status.m_bEvents[words[1] - 1U] = true;
    }
    else
    {
        const int64_t sum = m_nCh1 + m_nCh2 + m_nSessionWords;
        if (sum != DeviceFrame::kDataFrameWords)
        {
            m_bFaulty = true;
            count = sum;
            m_nChanges -= m_nChangesInFrame;
            ++m_totals.m_nLengthErrors;
            if (m_pListener)
                m_pListener->OnLengthError(m_nWord, counter, sum, m_nCh1, m_nCh2, m_nSessionWords);
        }
        else if (m_nChanges > kMaxSessionChanges && m_nChangesInFrame > 0)
        {
            stopAfterFrame = true;
        }
        if (m_nCh1 != m_nCh2 + 1 && m_nCh1 != m_nCh2 - 1)
        {
            m_bFaulty = true;
            count = sum;
            if (sum == DeviceFrame::kDataFrameWords)
            {
                ++m_totals.m_nAlternationErrors;
                if (m_pListener)
                    m_pListener->OnAlternationError(m_nWord, counter, m_nCh1, m_nCh2, m_nSessionWords);
            }
        }
    }
    m_nCh1 = 0;
    m_nCh2 = 0;
    m_nSessionWords = 0;
    m_nChangesInFrame = 0;

    // The range factor follows the card from its first frame end on, except on the wrap to 0.
    int gap = 0;
    bool inOrder = true;
    if (previous == -1)
        step.m_nRangeIndex = w.Range();
    else if (previous == DeviceFrame::kCounterModulo - 1)
    {
        if (counter == 0)
            ++m_totals.m_nWraps;
        else
            inOrder = false;
    }
    else if (counter == previous + 1)
        step.m_nRangeIndex = w.Range();
    else
        inOrder = false;
    if (!inOrder)
    {
        m_bFaulty = true;
        gap = previous;
        ++m_totals.m_nCounterGaps;
        if (m_pListener)
            m_pListener->OnCounterGap(m_nWord, previous, counter);
    }

    const auto count32 = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    if (m_nOrderErrors >= 1)
    {
        // The faulty flag stays, so a faulty frame reported here is reported again at the next frame end.
        Marker(step, ecg::CODE_ORDER_ERROR, count32, gap, counter, m_nOrderErrors);
        m_status.m_bStatusFrame = false;
        m_nOrderErrors = 0;
    }
    else if (m_bFaulty)
    {
        Marker(step, ecg::CODE_PACKET_ERROR, count32, gap, counter, 0);
        m_bFaulty = false;
    }
    else if (m_bLowBattery)
    {
        Marker(step, ecg::CODE_LOW_BATTERY, 0, 0, counter, 0);
        m_bLowBattery = false;
    }
    else if (m_status.m_bStatusFrame)
    {
        Marker(step, ecg::CODE_STATUS, words[11], 0, m_status.m_nDoubledWord9, m_status.m_nMaskedWord10);
    }
    else
    {
        for (int e = 0; e < 4; ++e)
        {
            if (m_status.m_bEvents[static_cast<size_t>(e)])
            {
                Marker(step, static_cast<int16_t>(ecg::CODE_EVENT_1 - e), 0, 0, 0, 0);
                break;
            }
        }
    }

    m_status.m_words.StartFrame();
    m_status.m_bStatusFrame = false;
    m_status.m_bEvents = {};
    m_nPrevCounter = counter;
    m_nFrameWords = 0;
    ++m_totals.m_nFrames;
    if (m_bLowBatteryInFrame)
        ++m_totals.m_nLowBatteryFrames;
    m_bLowBatteryInFrame = false;
    if (stopAfterFrame)
        m_bStop = true;
}
