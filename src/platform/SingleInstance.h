#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One console window per user. The first start listens on a local socket in
// the user's runtime folder; a later start hands its links to it (which shows
// its window) and ends. A socket file left by a run that crashed is removed,
// but a running instance's socket is never taken over, even when it is slow
// to answer.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Claim {
        primary,    // no other instance: this one listens (or runs alone when it cannot)
        handedOver, // the running instance took the links
        noAnswer,   // an instance holds the socket but did not answer
    };

    // A message longer than this is refused: links, not files.
    static constexpr qint64 messageLimit = 1024 * 1024;
    // How long a second start waits for the running one to confirm.
    static constexpr int answerWait = 5000;

    // The socket in the user's runtime folder, named after the application id;
    // empty when there is no such folder (then every start runs alone).
    [[nodiscard]] static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `links` to a running instance, or becomes the running instance.
    // Blocks for the local socket only (no event loop); call before the window exists.
    [[nodiscard]] Claim claim(const QStringList& links);
    [[nodiscard]] bool listening() const;
    [[nodiscard]] const QString& socketPath() const { return m_path; }

Q_SIGNALS:
    // Another start asked for the window, with its links in order.
    void activated(const QStringList& links);

private:
    [[nodiscard]] std::optional<Claim> ask(const QStringList& links) const;
    void listen();
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
};
