// Test helper: records what the waveform library logs to "dcmtk.dcmwave" while it lives.
#include "LogCapture.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/spi/logevent.h>

namespace mvtest
{

namespace
{
// Hooks an appender into the DCMTK logger "dcmtk.dcmwave" and keeps the text of its messages in a
// list that tests can search. The constructor registers the appender and sets the level to debug;
// the destructor undoes this. The appender writes through a plain pointer into the list owned by
// Impl, so it must be off the logger before Impl is deleted.
class RecordingAppender : public dcmtk::log4cplus::Appender
{
public:
    explicit RecordingAppender(std::vector<std::string>* lines) : m_lines(lines) {}
    // log4cplus expects the derived destructor to call this, because it runs close(), which is
    // virtual.
    ~RecordingAppender() override { destructorImpl(); }
    void close() override {}

protected:
    void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override
    {
        m_lines->push_back(std::string(event.getMessage().c_str()));
    }

private:
    std::vector<std::string>* m_lines;
};
} // namespace

struct LogCapture::Impl
{
    std::vector<std::string> lines;
    dcmtk::log4cplus::SharedAppenderPtr appender;
    dcmtk::log4cplus::LogLevel oldLevel = dcmtk::log4cplus::NOT_SET_LOG_LEVEL;
};

LogCapture::LogCapture() : m_impl(new Impl)
{
    dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance("dcmtk.dcmwave");
    m_impl->oldLevel = logger.getLogLevel();
    m_impl->appender = dcmtk::log4cplus::SharedAppenderPtr(new RecordingAppender(&m_impl->lines));
    logger.addAppender(m_impl->appender);
    // Keeps the captured events from also reaching the appenders of the parent loggers.
    logger.setAdditivity(false);
    logger.setLogLevel(dcmtk::log4cplus::DEBUG_LOG_LEVEL);
}

LogCapture::~LogCapture()
{
    dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance("dcmtk.dcmwave");
    logger.removeAppender(m_impl->appender);
    logger.setAdditivity(true);
    logger.setLogLevel(m_impl->oldLevel);
    delete m_impl;
}

const std::vector<std::string>& LogCapture::Lines() const
{
    return m_impl->lines;
}

bool LogCapture::Contains(const std::string& text) const
{
    return Find(text) >= 0;
}

// A negative start counts as 0, so a -1 from an earlier search restarts at the top.
int LogCapture::Find(const std::string& text, int start) const
{
    for (size_t i = static_cast<size_t>(start < 0 ? 0 : start); i < m_impl->lines.size(); ++i)
        if (m_impl->lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

void LogCapture::Clear()
{
    m_impl->lines.clear();
}

} // namespace mvtest
