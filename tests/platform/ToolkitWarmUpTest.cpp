// The toolkit's warm-up runs beside the user-interface thread, which goes on measuring text
// meanwhile, and is done when it goes; the image format plugins it loaded serve the
// user-interface thread afterwards.

#include "platform/ToolkitWarmUp.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

TEST(ToolkitWarmUp, RunsBesideTheUserInterfaceThreadAndItsPluginsServeIt)
{
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    {
        const ToolkitWarmUp warmUp;
        EXPECT_GT(QFontMetrics(bold).horizontalAdvance(QStringLiteral("Bazvin")), 0);
    }
    for (const char* format : {"PNG", "JPG", "ICO"}) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&file, format)) << format;
        EXPECT_EQ(QImage::fromData(file.data(), format).size(), picture.size()) << format;
    }
}
