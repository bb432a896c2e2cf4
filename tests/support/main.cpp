#include "platform/ui/windowkeys.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

// One QApplication for every test executable: windows need it.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // the date boxes take typing as the program's do
    windowkeys::wholeDatesTake();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
