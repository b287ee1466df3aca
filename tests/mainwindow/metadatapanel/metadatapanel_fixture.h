#pragma once
// A metadata panel over its own lists and an imaging core, the way the main window builds it, with
// photos whose metadata exiftool wrote.
#include "mainwindow/metadatapanel/MetadataPanel.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "tests/platform/imagebox/metadata/metadata_fixture.h"
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace panelfixture {

struct Host : MetadataPanelHost {
    QString shown;
    QString shownFile() override { return shown; }
};

struct PanelRig {
    ImageCore box;
    ListView lvExif, lvIPTC;
    Host host;
    uint8_t tab = 0;
    MetadataPanel panel;

    PanelRig() : panel(controls(), host)
    {
        lvExif.AddColumn(QStringLiteral("Attribute"));
        lvExif.AddColumn(QStringLiteral("Value"));
        lvIPTC.AddColumn(QStringLiteral("Attribute"));
        lvIPTC.AddColumn(QStringLiteral("Value"));
    }
    MetadataPanelControls controls()
    {
        MetadataPanelControls c;
        c.ibMain = &box;
        c.lvExif = &lvExif;
        c.lvIPTC = &lvIPTC;
        c.bytMetadataTab = &tab;
        return c;
    }
    // What the preview does when it shows a file: load, empty the lists, read them.
    void show(const QString& path)
    {
        box.ImgPageIndex = 1;
        box.ImgLoadFile(path);
        box.Tag = path;
        host.shown = path;
        panel.clearLists();
        panel.readExifInfo(path);
        panel.readIptcInfo(path);
    }
    ListItem* exifRow(const QString& tag)
    {
        for (int i = 1; i <= lvExif.Count(); ++i)
            if (lvExif.Item(i)->Tag() == tag)
                return lvExif.Item(i);
        return nullptr;
    }
    ListItem* iptcRow(const QString& label)
    {
        for (int i = 1; i <= lvIPTC.Count(); ++i)
            if (lvIPTC.Item(i)->Text() == label)
                return lvIPTC.Item(i);
        return nullptr;
    }
    void selectExif(const QString& tag)
    {
        tab = 0;
        lvExif.setSelectedItem(exifRow(tag));
    }
    void selectIptc(const QString& label)
    {
        tab = 1;
        lvIPTC.setSelectedItem(iptcRow(label));
    }
};

// exiftool's tags of a file, without those that describe the file rather than its metadata.
inline QJsonObject tagsOf(const QString& path)
{
    QJsonObject o = fixture::exiftool(path);
    for (const QString& k : o.keys())
        if (k.startsWith(QLatin1String("System:")) || k.startsWith(QLatin1String("File:"))
            || k.startsWith(QLatin1String("ExifTool:")) || k == QLatin1String("SourceFile"))
            o.remove(k);
    return o;
}

// A photo of the extension with EXIF (maker notes included) and IPTC written by exiftool.
inline QString makePhoto(const QString& dir, const QString& ext)
{
    const QString path = ext == QLatin1String("tif") ? fixture::makeMultipageTiff(dir, 3)
                                                     : fixture::makeImage(dir + QStringLiteral("/photo.") + ext);
    fixture::exiftoolWrite(path, {"-EXIF:Make=Foo", "-EXIF:Model=Cam 1", "-EXIF:Artist=Ann",
                                  "-EXIF:DateTimeOriginal=2005:03:07 14:05:09", "-EXIF:FNumber=2.8",
                                  "-MakerNoteUnknownText=hello maker", "-IPTC:Caption-Abstract=Old caption",
                                  "-IPTC:City=Town", "-IPTC:Keywords=one", "-IPTC:Keywords=two"});
    return path;
}

// A seam handler that fills the dialog of type D and hands back its result; onScreen shows it first and
// waits until it is on the screen, for the tests that click and type into it.
template <class D> std::function<int(QDialog&)> answerDialog(std::function<void(D&)> fill, bool onScreen)
{
    return [fill, onScreen](QDialog& d) {
        D* dialog = dynamic_cast<D*>(&d);
        EXPECT_TRUE(dialog) << d.windowTitle().toStdString();
        if (onScreen) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        }
        if (dialog)
            fill(*dialog);
        return d.result();
    };
}
}
