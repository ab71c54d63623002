#pragma once

#include <QObject>

class QWidget;

// Prints "first-frame" on standard output once `window` has painted and
// flushed its first frame, for the start benchmark. The environment turns it
// on (TAPEWELL_BENCH_FIRST_FRAME=1); otherwise install() does nothing.
class FirstFrameMarker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstFrameMarker)

public:
    static constexpr const char* variable = "TAPEWELL_BENCH_FIRST_FRAME";
    static void install(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrameMarker(QObject* parent);
    bool m_seen = false;
};
