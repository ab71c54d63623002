#pragma once

#include <QString>

#include <stdexcept>

// A file-system failure, carrying the operating system's own message.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
