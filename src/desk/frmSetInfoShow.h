#pragma once
// The chooser of the reader panel's fields "设定读者信息显示内容": which fields are shown (9 to 12) and
// how they stand in rows and columns. Apply re-lays out the desk's panel from the choice; OK also
// saves it in ze1_readershow.ini. Works on the in-memory field tables of basZE1Main.
#include "runtime/forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class frmSetInfoShow : public QDialog, public basLibCommon::OneInstance<frmSetInfoShow>
{
    Q_OBJECT
public:
    struct Tile {
        int Entry = 0;
        int Row = 0;
        int Col = 0;
    };
    struct TilePos {
        int Entry = 0;
        double Top = 0;
        double Left = 0;
    };

    QListWidget *lvRedrInfo;  // check list: one row per entry with a field code, key "K" + code
    QListWidget *lvSelected;  // tiles of the shown fields, in the panel's layout
    QComboBox *cboCol;
    QPushButton *cmdOk, *cmdCancel, *cmdApply;

    void FillFieldLists(int k);
    static Tile ParseTilePos(int entry, const QString &flags);
    static int CompareTilePos(const Tile &a, const Tile &b);
    static int CompareIconPos(const TilePos &a, const TilePos &b);
    // Writes the entries that have a field code into ze1_readershow.ini when the file exists. 0.
    static int SaveReaderShowSettings();
    // The flags Apply gives to the tiles, in the order they stand (top, then left): "1R<row>C<col>".
    static QStringList LayoutFlags(const QVector<TilePos> &positions);

    void cmdApply_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    // The operator's tick or untick of a row of the check list.
    void lvRedrInfo_ItemCheck(QListWidgetItem *item);

private:
    friend class basLibCommon::OneInstance<frmSetInfoShow>;
    explicit frmSetInfoShow(QWidget *parent = nullptr);
    void cboCol_Click();
    void addTile(int entry);
    static int entryOfKey(const QString &key);
    bool m_filling = false;
};
