/*
 * Moves EXIF entries between the image control and a side file, with the questions and messages
 * around it. Saving asks for a name and hands it to fncSaveEXIF2, which queues the records and
 * writes them when the file is closed. Opening sets the editable records in the control one by one
 * and, only after the last of them, writes the image file back and refills the list.
 */
#include "metadata/xiff/ExifSideFile.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "metadata/xiff/SideFileDialog.h"
#include "metadata/attributes/Attributes.h"
#include "metadata/lists/MetadataLists.h"
#include "metadata/nametables/NameTables.h"
#include "metadata/xiff/clsFileEXIF.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"

void fncSaveEXIF(ImageCore& box)
{
    runTrappedSub(QStringLiteral("modMetadata.fncSaveEXIF"), [&](ErrorTrap& t) {
        t.step(1);
        if (!box.ImgHasImage())
            return;
        t.step(2);
        const QString name = fncAskSaveSideFile(QStringLiteral("Save EXIF Information to file"),
                                                QStringLiteral("EXIF File (*.xiff)|*.xiff"), QStringLiteral(".xiff"));
        t.step(3);
        if (name.isEmpty())
            return;
        t.step(4);
        fncSaveEXIF2(name, box);
    });
}

void fncSaveEXIF2(const QString& path, ImageCore& box)
{
    runTrappedSub(QStringLiteral("modMetadata.fncSaveEXIF2"), [&](ErrorTrap& t) {
        t.step(32768);
        if (path.isEmpty() || !box.ImgHasImage() || box.ImgExifCount() == 0)
            return;
        t.step(32769);
        clsFileEXIF file;
        if (file.OpenForWrite(path)) {
            t.step(32770);
            const int count = box.ImgExifCount();
            for (int i = 0; i < count; ++i)
                file.WriteEXIF(box.ImgExifTagName(i), box.ImgExifValue(i));
            t.step(32771);
            // Called here although the destructor would do it too: the records reach the disk only
            // in this call, and hasError below must be asked after it.
            file.closefile();
        }
        // Covers both failures, a refused OpenForWrite and a write that failed while closing.
        if (file.hasError())
            MsgBox(QStringLiteral("The EXIF file could not be written:\n") + path + QStringLiteral("\n\n")
                       + file.errorText(),
                   vbmsg::vbOKOnly | vbmsg::vbExclamation, strAppTitle);
    });
}

bool fncOpenEXIF(ListView& list, ImageCore& box, const QString& shownPath)
{
    return runTrapped(QStringLiteral("modMetadata.fncOpenEXIF"), false, [&](ErrorTrap& t) {
        t.step(1);
        if (list.Count() > 0
            && MsgBox(QStringLiteral("Loading a .xiff will only overwrite user editable EXIF attributes!\n"
                                     "Do you want to continue?"),
                      vbmsg::vbYesNo | vbmsg::vbInformation, strAppTitle)
                   == vbmsg::vbNo)
            return false;
        t.step(2);
        const QString sideFile =
            fncAskOpenSideFile(QStringLiteral("Open EXIF .xiff file"), QStringLiteral("EXIF file (*.xiff)|*.xiff"));
        t.step(3);
        if (sideFile.isEmpty())
            return false;
        t.step(4);
        clsFileEXIF file;
        file.OpenForRead(sideFile);
        // Counts the tags really set; it decides below whether the image file and the list are
        // touched at all.
        int applied = 0;
        t.step(5);
        while (!file.fEof()) {
            QString name, value;
            try {
                file.ReadEXIF(name, value);
            } catch (const VbError& e) {
                if (e.number() != vb::errInputPastEndOfFile)
                    throw;
                continue;  // a last record without its value: the end-of-file test ends the loop
            }
            // The question promised that only editable tags change: the rest (layout tags included)
            // stay as the image has them.
            if (!fncIsEditableEXIF(name))
                continue;
            t.step(6);
            // A value refused as invalid skips this tag alone and is not counted. Another error
            // leaves the loop, so the write-back is not reached, though tags set earlier stay
            // changed in the control.
            try {
                if (fncSetAttributeInBox(mdkind::Exif, name, value, box, true))
                    ++applied;
            } catch (const VbError& e) {
                if (e.number() != vb::errInvalidPropertyValue)
                    throw;
            }
            // Back to the reading step, so that an error in the next read is not counted under
            // step 6.
            t.step(5);
        }
        t.step(7);
        file.closefile();
        // A side file that holds only tags outside the editable table ends up here with 0 and
        // changes nothing.
        if (applied > 0) {
            try {
                subWriteMetadataBack(box, shownPath);
            } catch (const VbError& e) {
                // This error is answered with the permission message and does not end the command:
                // the tags are already set in the control, so the list is still refilled and shows
                // them.
                if (e.number() != vb::errUnexpected)
                    throw;
                MsgBox(fncPermissionMessage(), vbmsg::vbOKOnly | vbmsg::vbInformation, strAppTitle);
            }
            t.step(8);
            // Must come first, since ReadFileEXIFInfo only adds rows and an editable tag still in
            // the list would already hold its key.
            list.Clear();
            ReadFileEXIFInfo(box, list, shownPath);
        }
        return true;
    });
}
