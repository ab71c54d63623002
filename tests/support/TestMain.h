#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace TestSupport {

// A private HOME and XDG folders for the whole test process, made before the
// application object exists, so no test ever touches the user's files.
inline QTemporaryDir& privateHome() {
    static QTemporaryDir home;
    return home;
}

inline void isolate() {
    const QString root = privateHome().path();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

// The Python that runs fixtures and the real backend (Debian's, which imports yt_dlp).
inline QString python() {
    return QStringLiteral("/usr/bin/python3");
}

// tests/fixtures in the source tree.
inline QString fixture(const QString& name) {
    return QStringLiteral(TAPEWELL_FIXTURES_DIR "/") + name;
}

} // namespace TestSupport

// Like QTEST_MAIN / QTEST_GUILESS_MAIN, with the private home set up first.
#define TAPEWELL_TEST_MAIN_IMPL(AppType, TestObject)                                                         \
    int main(int argc, char** argv) {                                                                        \
        TestSupport::isolate();                                                                              \
        AppType app(argc, argv);                                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

#define TAPEWELL_TEST_MAIN(TestObject) TAPEWELL_TEST_MAIN_IMPL(QCoreApplication, TestObject)
#define TAPEWELL_GUI_TEST_MAIN(TestObject) TAPEWELL_TEST_MAIN_IMPL(QGuiApplication, TestObject)
#define TAPEWELL_WIDGETS_TEST_MAIN(TestObject) TAPEWELL_TEST_MAIN_IMPL(QApplication, TestObject)
