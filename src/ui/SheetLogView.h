#pragma once

#include <QFrame>
#include <QString>

class QPlainTextEdit;

// A long, growing log in a rounded box: selectable, monospaced, scrolled by
// the box. Text added at the end is appended, so a selection and the reading
// position survive; while the end is in view, the view follows it.
class SheetLogView final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetLogView)

public:
    static constexpr int padding = 12;
    static constexpr int radius = 8;
    static constexpr int fontSize = 11;

    explicit SheetLogView(const QString& emptyText, QWidget* parent = nullptr);

    // Shows `log`, or the empty text when it is empty.
    void setLog(const QString& log);
    [[nodiscard]] const QString& log() const { return m_log; }
    [[nodiscard]] QPlainTextEdit* textView() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Brings the document from the shown log to `log` by cutting its start and
    // adding to its end; false when `log` does not continue the shown one.
    bool patch(const QString& log);

    QPlainTextEdit* m_text = nullptr;
    QString m_emptyText;
    QString m_log;
};
