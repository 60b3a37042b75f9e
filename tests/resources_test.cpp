// The demo's resources: the icon's images, and the desktop files that repeat the version block.
#include "DemoResources.h"
#include "GuiTest.h"
#include "Resource.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QXmlStreamReader>

#include <string>

namespace {

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QSet<QRgb> kStandardColours = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080,
    0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

// Every pixel is fully transparent or one of the 16 standard colours, and both kinds occur.
void ExpectSixteenColoursWithMask(const QImage& image)
{
    int transparent = 0;
    int opaque = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                ++transparent;
                continue;
            }
            ++opaque;
            EXPECT_TRUE(kStandardColours.contains(pixel)) << x << "," << y << " " << std::hex << pixel;
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, pixels.width() * pixels.height() / 2);
}

TEST(DemoResources, IconHasTwoSixteenColourImagesWithTransparency)
{
    const IconResource* icon = FindIconResource(IDI_MAIN);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->language, 1031u);
    ASSERT_EQ(icon->images.size(), 2u);
    struct Case {
        int id;
        int size;
    };
    const Case cases[] = {{1, 32}, {2, 16}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].size);
        const IconImage& image = icon->images[i];
        EXPECT_EQ(image.id, cases[i].id);
        const QImage pixels(Text(image.path));
        ASSERT_FALSE(pixels.isNull());
        EXPECT_EQ(pixels.size(), QSize(cases[i].size, cases[i].size));
        ExpectSixteenColoursWithMask(pixels);

        // The icon theme gets the same pictures.
        const QString png = QStringLiteral(QUORVEL_DEMO_ICON_DIR "/%1x%1/" QUORVEL_DEMO_ID ".png").arg(cases[i].size);
        EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32), pixels.convertToFormat(QImage::Format_ARGB32))
            << png.toStdString();
    }
}

struct Metainfo {
    QString id, name, summary, description, release;
};

Metainfo ReadMetainfo(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    Metainfo info;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (element == QLatin1String("id"))
            info.id = xml.readElementText();
        else if (element == QLatin1String("name"))
            info.name = xml.readElementText();
        else if (element == QLatin1String("summary"))
            info.summary = xml.readElementText();
        else if (element == QLatin1String("description"))
            info.description = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        else if (element == QLatin1String("release"))
            info.release = xml.attributes().value(QLatin1String("version")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return info;
}

TEST(DemoResources, MetainfoCarriesTheVersionBlock)
{
    const VersionInfo* version = DemoResources().version;
    ASSERT_NE(version, nullptr);
    const Metainfo info = ReadMetainfo(QStringLiteral(QUORVEL_DEMO_RES_DIR "/" QUORVEL_DEMO_ID ".metainfo.xml"));
    EXPECT_EQ(info.id, QStringLiteral(QUORVEL_DEMO_ID));
    EXPECT_EQ(info.name, Text(version->Find("ProductName")));
    EXPECT_EQ(info.summary, Text(version->Find("FileDescription")));
    const auto& v = version->fileVersion;
    EXPECT_EQ(info.release, QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
    EXPECT_EQ(Text(version->Find("ProductVersion")),
        QStringLiteral("%1, %2, %3, %4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
    EXPECT_EQ(version->Find("LegalCopyright"), kCopyrightNotice);
    EXPECT_TRUE(info.description.contains(Text(kCopyrightNotice))) << info.description.toStdString();
}

}  // namespace
