// The demo's resources: the icon's images, and the desktop files that repeat the version block.
#include "DemoResources.h"
#include "GuiTest.h"
#include "Resource.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTextStream>
#include <QXmlStreamReader>

#include <string>

namespace {

// Checks the demo's resource data against the files that show the same things elsewhere: icon
// theme pictures, metainfo XML and desktop entry. The picture tests take an image of the main icon
// by its width and compare it pixel by pixel with a PNG or a drawn SVG. The text tests read the
// XML into Metainfo and the desktop entry into a map, then compare these with the version block
// and each other. Text passes the length along with the pointer because a string_view need not end
// in a null.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// All entries have full alpha, so a half-transparent red such as 0x80FF0000 does not count as a
// standard colour.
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
            // Only alpha 0 counts as transparent, whatever colour bits lie under it. A partly
            // transparent pixel goes on to the colour check and fails there.
            if (qAlpha(pixel) == 0) {
                ++transparent;
                continue;
            }
            ++opaque;
            EXPECT_TRUE(kStandardColours.contains(pixel)) << x << "," << y << " " << std::hex << pixel;
        }
    }
    EXPECT_GT(transparent, 0);
    // More than half must be drawn, over 512 pixels of a 32 x 32 image, so a nearly blank picture
    // fails too.
    EXPECT_GT(opaque, pixels.width() * pixels.height() / 2);
}

TEST(DemoResources, IconHasTwoSixteenColourImagesWithTransparency)
{
    const IconResource* icon = FindIconResource(IDI_MAIN);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->language, 1031u);
    // The loop below indexes the images by case, so a wrong count has to stop the test here.
    ASSERT_EQ(icon->images.size(), 2u);
    struct Case {
        int id;
        int size;
    };
    // The order counts as well: the 32-pixel image comes first, with id 1.
    const Case cases[] = {{1, 32}, {2, 16}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].size);
        const IconImage& image = icon->images[i];
        EXPECT_EQ(image.id, cases[i].id);
        const QImage pixels(Text(image.path));
        ASSERT_FALSE(pixels.isNull());
        EXPECT_EQ(pixels.size(), QSize(cases[i].size, cases[i].size));
        ExpectSixteenColoursWithMask(pixels);
    }
}

// Loads the main icon's images in turn until one has the wanted width. A file that fails to load
// has width 0 and is passed over; if none fits, the result is a null image. The common ARGB32
// format lets callers compare pixel values directly.
QImage IconImageOfSize(int size)
{
    for (const IconImage& image : FindIconResource(IDI_MAIN)->images) {
        QImage pixels(Text(image.path));
        if (pixels.width() == size)
            return pixels.convertToFormat(QImage::Format_ARGB32);
    }
    return {};
}

// For "48x48" and "png" the path is the icon folder, then 48x48, then the demo's id with .png.
QString ThemeIcon(const QString& folder, const QString& extension)
{
    return QStringLiteral(QUORVEL_DEMO_ICON_DIR "/%1/" QUORVEL_DEMO_ID ".%2").arg(folder, extension);
}

// The icon theme gets the icon's own pictures: each size is the image of that size, or the 32-pixel
// image enlarged with every pixel taking the colour under its centre.
TEST(DemoResources, ThemeIconsAreTheIconsImages)
{
    struct Case {
        int size;
        int from;
    };
    const Case cases[] = {{16, 16}, {32, 32}, {48, 32}, {64, 32}, {128, 32}, {256, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QImage source = IconImageOfSize(c.from);
        ASSERT_FALSE(source.isNull());
        const QString path = ThemeIcon(QStringLiteral("%1x%1").arg(c.size), QStringLiteral("png"));
        const QImage png = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // Pixels may only be read inside the image, so a wrong size ends the test before the
        // loops. A PNG that did not load has size 0 x 0 and stops here too.
        ASSERT_EQ(png.size(), QSize(c.size, c.size)) << path.toStdString();
        int wrong = 0;
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const double scale = double(c.from) / c.size;
                // Adding 0.5 takes the pixel's centre, and int() cuts off the fraction. From 32 to
                // 48 the scale is 2/3: x = 2 gives 2.5 * 2/3 = 1.67, source column 1, and x = 47
                // gives 31.67, column 31.
                const QRgb expected = source.pixel(int((x + 0.5) * scale), int((y + 0.5) * scale));
                // Mismatches are counted and reported once a size; a check for each pixel could
                // print 65536 failures at size 256.
                wrong += png.pixel(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << path.toStdString();
    }
}

// The scalable icon, drawn by Qt's SVG renderer at the sizes that are whole multiples of the
// image, gives the image's pixels exactly.
TEST(DemoResources, ScalableIconDrawsTheIconsImage)
{
    const QString path = ThemeIcon(QStringLiteral("scalable"), QStringLiteral("svg"));
    QSvgRenderer svg(path);
    ASSERT_TRUE(svg.isValid()) << path.toStdString();
    // One SVG unit is one image pixel, which makes the sizes below whole multiples.
    EXPECT_EQ(svg.defaultSize(), QSize(32, 32));
    const QImage source = IconImageOfSize(32);
    for (const int size : {32, 64, 256}) {
        SCOPED_TRACE(size);
        QImage drawn(size, size, QImage::Format_ARGB32);
        // A new QImage has undefined content, and the drawing leaves transparent places untouched,
        // so they must be cleared first.
        drawn.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&drawn);
            svg.render(&painter);
        }
        // At size 256 each source pixel covers 8 x 8 drawn ones: x = 15 belongs to column 15 / 8 =
        // 1.
        const int scale = size / 32;
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                wrong += drawn.pixel(x, y) != source.pixel(x / scale, y / scale);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// What the tests need from the metainfo file. An element that is absent leaves its field empty,
// and release holds the version attribute, not the element's text.
struct Metainfo {
    QString id, name, summary, description, release;
};

// Goes through the XML once and matches elements by name at any depth. A later element of the same
// name replaces the earlier value, so of several releases the last in the file remains.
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
        // Plain readElementText reports an error on a child element, so id, name and summary must
        // be bare text. The description may have children; their text is joined, and simplified()
        // turns line breaks and indentation into single spaces so that a sentence can be found in
        // it whole.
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
    // A parse error also makes atEnd() true, so the loop above ends on broken XML and the error is
    // reported here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return info;
}

TEST(DemoResources, MetainfoCarriesTheVersionBlock)
{
    const VersionInfo* version = DemoResources().version;
    ASSERT_NE(version, nullptr);
    const Metainfo info = ReadMetainfo(QStringLiteral(QUORVEL_DEMO_RES_DIR "/" QUORVEL_DEMO_ID ".metainfo.xml"));
    EXPECT_EQ(info.id, QStringLiteral(QUORVEL_DEMO_ID));
    const auto& v = version->fileVersion;
    EXPECT_EQ(info.release, QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
    EXPECT_EQ(Text(version->Find("ProductVersion")),
        QStringLiteral("%1, %2, %3, %4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
    EXPECT_EQ(version->Find("LegalCopyright"), kCopyrightNotice);
    EXPECT_TRUE(info.description.contains(Text(kCopyrightNotice))) << info.description.toStdString();
}

// The keys of the desktop entry's main group, as the desktop reads them: KEY=VALUE lines.
QMap<QString, QString> ReadDesktopEntry(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QTextStream in(&file);
    // A key given twice keeps its last value, as insert replaces.
    QMap<QString, QString> keys;
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Each group header switches inEntry on or off, so a Name in another group does not
        // replace the main one. The line is split at its first equals sign: "Exec=demo --size=2"
        // keeps "demo --size=2" as the value. A line that starts with the sign has no key and is
        // dropped.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); inEntry && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Software centres show the metainfo, menus the desktop entry: both name the program alike and
// say the same of it, in words that mean something here.
TEST(DemoResources, MetainfoAndDesktopEntryAgree)
{
    const Metainfo info = ReadMetainfo(QStringLiteral(QUORVEL_DEMO_RES_DIR "/" QUORVEL_DEMO_ID ".metainfo.xml"));
    const QMap<QString, QString> entry
        = ReadDesktopEntry(QStringLiteral(QUORVEL_DEMO_RES_DIR "/" QUORVEL_DEMO_ID ".desktop"));
    // Checked against a fixed text first, so the two files cannot pass by sharing the same wrong
    // name.
    EXPECT_EQ(info.name, QStringLiteral("Quorvel Demo"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), info.name);
    EXPECT_EQ(entry.value(QStringLiteral("Comment")), info.summary);
    // The entry names its icon without folder or extension; it is the same id that ThemeIcon
    // builds its file names from.
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral(QUORVEL_DEMO_ID));
    // The search is case-sensitive and finds parts of words, so "Applications" is refused as well.
    for (const char* word : {"MFC", "Application"})
        EXPECT_FALSE(info.summary.contains(QLatin1String(word))) << word;
}

}  // namespace
