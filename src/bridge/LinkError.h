#pragma once

#include <QString>

#include <exception>

// The bridge's own failures, each with a fixed sentence for the user.
class LinkError : public std::exception {
public:
    enum Case : unsigned char { invalidURL, missingTools, missingBackend, missingFile, folderNotWritable };

    explicit LinkError(Case kind)
        : m_case(kind) {}

    Case kind() const { return m_case; }
    // The sentence for the user, translated when a translation is installed.
    QString message() const;
    // The same as message(); kept for the callers that still use the old name.
    QString errorDescription() const;
    // The fixed English sentence.
    const char* what() const noexcept override;

    friend bool operator==(const LinkError& a, const LinkError& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};
