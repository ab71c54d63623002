#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tapewell"));
    QApplication::setApplicationName(QStringLiteral("Tapewell"));

    // Placeholder until the console window lands.
    QLabel window(QStringLiteral("Tapewell"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(697, 564);
    window.setWindowTitle(QStringLiteral("Tapewell"));
    window.show();
    return QApplication::exec();
}
