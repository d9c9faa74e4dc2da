// For end-to-end runs: prints, one a line, how many pixels wide each text given on the command line is when
// drawn on one line in the application's font on this display (its bold face after --bold, its point size
// times F after --scale F, as the smaller captions of Settings draw), and how wide a space is. A screen check
// compares what an alert drew with this, to tell a whole line from a cut one.
#include <QApplication>
#include <QFontMetrics>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList texts = QApplication::arguments().mid(1);
    QFont font = QApplication::font();
    for (;;) {
        if (!texts.isEmpty() && texts.front() == QLatin1String("--bold")) {
            font.setBold(true);
            texts.removeFirst();
        } else if (texts.size() > 1 && texts.front() == QLatin1String("--scale")) {
            font.setPointSizeF(font.pointSizeF() * texts.at(1).toDouble());
            texts.remove(0, 2);
        } else {
            break;
        }
    }
    const QFontMetrics metrics(font);
    QTextStream out(stdout);
    for (const QString& text : texts)
        out << metrics.horizontalAdvance(text) << '\n';
    out << metrics.horizontalAdvance(QLatin1Char(' ')) << '\n';
    return 0;
}
