#pragma once
// The main circulation window: the desk the staff work at all day.
//
// The window is the hub of the desk: this header declares every member that the subsystems built on
// the desk read or call. A subsystem's own methods of the window (the reader loading, the lend, the
// return, the renewal ...) are declared here and defined in that subsystem's folder
// (src/lending/frmCircMain_lend.cpp defines frmCircMain::intLendBook). Work of a higher subsystem that
// the desk's own handlers start is reached through the entries of desk/upcalls.h.
//
// Geometry is in twips (15 to the pixel). Modes: 0 lend, 1 return, 2 renew, 3 reservation, 4 single
// box. Controls carry their names as objectName().
#include "desk/readerfield.h"
#include "runtime/QueryResult.h"
#include "runtime/money.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace lending {
class RelegateJob;
}
namespace controls {
class CommandBar;
class CommandBarItem;
class FlexGrid;
class SpreadSheet;
class ThemeControl;
}

class frmCircMain : public QMainWindow
{
    Q_OBJECT
public:
    static frmCircMain *instance();
    static bool exists();
    static void unload();


    // ---- reader loading (defined in src/readerid/frmCircMain_readredr.cpp) ------------------------
    // Loads the reader of the card in txtRedrBarCode for the current mode: 0 admitted (the reader box
    // is then disabled), -1 otherwise; every refusal has been shown.
    int intReadRedr();

    // ---- reader box and hand-typing guard (defined in src/readerid/frmCircMain_readerbox.cpp) ------
    // Wires the four input boxes' Change and GotFocus to the guard, and Enter in the reader box to
    // txtRedrBarCode_KeyPress. Called once, after the controls are built.
    void AttachReaderBox();
    // Enter (13) runs the reader box sequence and is consumed (KeyAscii 0); other keys are left alone.
    void txtRedrBarCode_KeyPress(int &KeyAscii);
    // Change and GotFocus of the reader, lend, return and single boxes.
    void InputBox_Change(QLineEdit *box);
    void InputBox_GotFocus(QLineEdit *box);
    // The common head of Enter in the four boxes: true when the code counts as typed by hand; the
    // refusal has then been shown and the box emptied, and the caller's handler ends.
    bool InputBox_HandTyped(QLineEdit *box);
    void txtLendBookBarCode_MouseMove();  // the lend box's tooltip tells whether typing is allowed
    // What the code (trimmed, upper-cased) in the single box is: 1 lend, 2 return, 3 reader card,
    // 0 neither ("E输入条码错误" is the caller's), -1 stopped. The box gets the barcode to go on with.
    int intSimBarType(const QString &code);

    // ---- settings and parameters read at every login -------------------------------------------
    // The settings store and the numbered system parameters, in their order (keys 1-36, derived
    // values, parameters 36, 37, 45, 54, 25, 27, 28, 29, keys 37-40, parameter 22).
    void ReadDeskSettings();
    // The circulation parameters read by name (after the item barcode configuration is loaded).
    void ReadCircParaValues();

    // ---- controls and focus ----------------------------------------------------------------------
    void pInitDeskControls();   // every login: list grids, pick lists, book panel, timers
    void pInitFocus();          // empties and focuses the input box of m_intMode
    // Gives box the focus. In a handler of the worker's input at the desk the desk becomes the active
    // window again as well, so the next code scanned goes into box, not into a window the handler
    // showed on the way (the item window of a standard number).
    void focusInputBox(QWidget *box);
    bool HasRight(const QString &code, int kind) const;   // silent right check
    void pClearInfoPanel();     // empties the reader panel's values and the book panel
    // Asks "QCM500"; answers true when the window may close (every other window is then unloaded).
    bool Form_QueryUnload();

    // ---- layout ----------------------------------------------------------------------------------
    void Form_Resize();
    void LayoutReaderInfo();    // sizes the reader sheet, vsBook and vsHist to their current sizes

    // ---- modes -----------------------------------------------------------------------------------
    void pSetLendMode();
    void pSetRetMode();
    void pSetRenewMode();
    void pSetPregMode();
    void pSetSimLendMode();
    void pSetCircMode(int intMode);

    // ---- window events and timers ------------------------------------------------------------------
    void tbToolBar_ButtonClick(controls::CommandBarItem *item);
    // The mode marks of the menu and the tool bar as m_intMode says, after a mode command that may
    // have been refused while its click had turned a mark on or off.
    void markCurrentMode();
    void tbToolBar_ButtonClick(const QString &key);
    void tmrFocus_Timer();
    void tmrLendDelay_Timer();
    void tmrDz_Timer();
    void tmrLend_Timer();
    void tmrRet_Timer();
    void tmrSim_Timer();
    void keyingTick(long &ticks);
    void picMove_MouseMove(int button, int yTwips);  // y within the bar
    void picMove_MouseUp();
    void spdInfo_Click();
    void imgReader_DblClick();
    void imgReader_MouseDown(int button);
    void imgRenew_DblClick();
    void picShowBook_Click();
    void lblCallNo_Change();
    void lblCurMoney_MouseMove();
    void sbStatusBar_PanelDblClick();

    // ---- login, command bar, commands, timers, shutdown ------------------------------------------------
    void pInitialize();         // every login, a re-login included
    void pInitCommandBar();     // menu tree and toolbar; stops at the first key already present
    void cmdBar_ItemClick(controls::CommandBarItem *item);
    void cmdBar_ItemClick(const QString &key);
    void tmLink_Timer();        // keep-alive; the arrival notice every 59 ticks
    void LinkCheck(bool atLogin);  // the tick's work; the login's call shows its notice whatever runs
    void tmrReLogin_Timer();    // the forced re-login after system parameter 72 hours
    void pReLogin();
    void pExitMain();
    void ShowOptions();
    void ShowAbout();
    void ShowCurLoca();
    void pReconnectCard();
    void pShowLendFine();
    void pShowVoltFine();
    void PrintReaderLists();    // the loans or returns on screen into the report preview
    void PrintCurReceipt();     // the loans or returns on screen as slips, one per line
    void pSetAdmAuthMode();
    void pSetCloseRetMode();
    void pFontUp();
    void pFontDown();
    void ChangeInfoFontSize(int step);
    void ShowHelpContents();
    void ShowHelpSearch();
    void cboPregLoca_Change();
    void cmdSeekBook_Click();
    void Form_Unload();
    // The modules of the library system the desk switches to (key, name = caption and window title
    // part, program file in the program folder).
    struct SiblingModule {
        const char *key;
        const char *name;
        const char *program;
    };
    static const QList<SiblingModule> &SiblingModules();
    // Brings the module of the key to the front, or starts it: 1 found, 2 started, 0 no such key.
    int SwitchModule(const QString &key);
    void pImportBarFile();      // feeds a barcode file into the lend or return box
    bool m_blnImporting = false;
    QVariant m_varLocaProperty;  // location_property of this workstation's location

    // ---- grids (the loan grid's events are the loan grid's own) ------------------------------------
    void vsBook_Click();
    void vsBook_MouseMove();
    void vsBook_DblClick();
    void vsHist_Click();
    void vsHist_MouseMove();
    void vsHist_DblClick();
    void vsRet_Click();
    void vsRet_MouseMove();
    void vsRet_MouseDown(int button);
    void vsVolt_Click();
    void vsPreg_Click();

    // ---- state read and written by the desk's subsystems ----------------------------------------------
    int m_intStatus = 0;        // the desk mode; written only by pSetCircMode
    int m_intMode = 0;          // argument of the last pSetCircMode
    int m_intLendSeq = 0;       // copies lent in this visit, shown in vsLend's corner cell
    QueryResult m_varCert;      // the reader on screen (reader loading)
    QueryResult m_varRet;       // the last return's loan, item, reader and card
    QString m_strRedrName;
    Money m_dblMaxMoney;
    Money m_dblCurMoney;
    QString m_strRetCertId;     // reader of the last return
    QString m_strLastRetCertId; // reader of the previous return; empty: the next return starts clean
    QString m_strBookMarcNo;    // record of the last returned copy
    QString m_strCmdBar1, m_strCmdBar2;   // the two command barcodes, upper-cased
    int m_intNoHandInput = 0;   // -1 when typed barcodes are refused
    long m_lngRedrTicks = 0, m_lngLendTicks = 0, m_lngRetTicks = 0, m_lngSimTicks = 0, m_lngLinkTicks = 0;
    bool m_blnSimNoReader = false;   // single box: no reader read yet
    bool m_blnCloseRet = false;      // closed-library return on
    // True while the book panel shows a loan lent by PDA. Set only by the loan grid's click, after it
    // wrote the panel; every other write of the book panel, each reader load and each mode change
    // clear it (pClearInfoPanel does).
    bool m_blnPdaLend = false;
    bool m_blnShowBook = true;       // item panel unfolded
    bool &m_blnShowBookInfo = m_blnShowBook;
    int m_intHistState = 1;          // 1 history grid in the lower half, 0 collapsed to its caption row
    int &m_intHistLayout = m_intHistState;
    float m_sngPicMoveTop = 0;       // top of the splitter bar in picList, twips
    // The input box that had the focus last (reader, lend, return, single box, or the search cell).
    QPointer<QWidget> m_objLastBox;
    QPointer<QWidget> &m_objCurBox = m_objLastBox;
    QVector<RedrInfoField> m_udtRedrField{RedrInfoField{}};

    // ---- controls ----------------------------------------------------------------------------------
    controls::CommandBar *cmdBar = nullptr;     // menu bar (element 0 of its group)
    controls::CommandBar *tbToolBar = nullptr;  // mode buttons
    QStatusBar *sbStatusBar = nullptr;
    controls::ThemeControl *themeMain = nullptr;  // what a theme may address of the desk's look

    QWidget *picInput = nullptr;     // behind the reader panel; holds the two input markers
    QLabel *imgBookInput = nullptr, *imgRedrInput = nullptr;
    QWidget *picInfo = nullptr;
    controls::FlexGrid *vsInfo = nullptr;
    controls::SpreadSheet *spdInfo = nullptr;
    QFrame *shpBorder = nullptr;
    QLabel *imgReader = nullptr;

    QLabel *lblRedr = nullptr, *lblBook = nullptr;
    QLineEdit *txtRedrBarCode = nullptr;
    QLineEdit *txtLendBookBarCode = nullptr;
    QLineEdit *txtRetBookBarCode = nullptr;
    QLineEdit *txtSimBarCode = nullptr;
    QComboBox *lblCallNo = nullptr;              // search kinds, a drop-down list
    controls::FlexGrid *txtPregBookCallNo = nullptr;   // one-cell input grid
    QLabel *lblLoca = nullptr;
    QComboBox *cboPregLoca = nullptr;
    QLabel *imgLend = nullptr, *imgRenew = nullptr, *imgRet = nullptr, *imgPreg = nullptr;
    QLabel *lblSimLend = nullptr, *lblSimRet = nullptr;
    QFrame *fraCloseRet = nullptr;
    QDateEdit *dtpCloseRet = nullptr;
    QPushButton *cmdSeekBook = nullptr, *cmdPregCancel = nullptr;
    QLabel *lblCurLended = nullptr, *lblCurCredit = nullptr, *lblCurMoney = nullptr;

    QWidget *picList = nullptr;
    controls::FlexGrid *vsLend = nullptr, *vsRet = nullptr, *vsVolt = nullptr, *vsPreg = nullptr;
    controls::FlexGrid *vsHist = nullptr;
    QWidget *picMove = nullptr;
    QWidget *picBook = nullptr;
    QLabel *picShowBook = nullptr;
    QLabel *lblShowBook = nullptr, *lblBook2 = nullptr;
    QLabel *imgBook = nullptr;
    controls::FlexGrid *vsBook = nullptr;

    // Pictures the window was designed with.
    QPixmap imgDefaultReader, imgDefaultBook, imgPDA;
    QPixmap ilsSB[2];                            // tab pictures: folded, unfolded

    QTimer *tmLink = nullptr;        // keep-alive, 60 s
    QTimer *tmrReLogin = nullptr;    // one-minute ticks of the re-login clock
    QTimer *tmrFocus = nullptr;      // one 200 ms tick: focus back to the mode's box
    QTimer *tmrLendDelay = nullptr;  // back to an empty screen after a loan (system parameter 5)
    QTimer *tmrDz = nullptr, *tmrLend = nullptr, *tmrRet = nullptr, *tmrSim = nullptr;  // 10 ms keying clocks

    // Twips of the client area (below nothing: the bars are placed by Form_Resize too).
    int ScaleWidth() const;
    int ScaleHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmCircMain(QWidget *parent = nullptr);
    ~frmCircMain() override;
    void Form_Load();
    void buildControls();
    void connectEvents();
    // The desk's lists, photos, book-panel switch and reservation buttons, whose clicks are refused
    // while a handler runs.
    QList<QWidget *> mouseTargets() const;
    void resetListGrid(controls::FlexGrid *grid, int col0Width);
    void setGridCaptions();
    void resetCounterLabels();
    void resetOverride(bool rereadSwitch);
    void resetLoanGrid();
    void markMode(const QString &menuKey, const QString &buttonKey);
    bool menuChecked(const QString &key) const;
    void placeHistoryGrids(bool collapsed);

    QWidget *m_client = nullptr;
    bool m_inLayout = false;

    // ==== reader panel and loan grid events (src/desk/frmCircMain_panel.cpp, _loangrid.cpp) ==========
public:
    // Rebuilds the panel from the field settings: the field list, the sheet, the layout. Its value
    // boxes are empty afterwards.
    void pRefreshRedrPanel();
    void BuildReaderInfoFields();
    // Reads "R<row>C<col>" from the flags; Row and Col stay 0 without a usable position.
    static RedrInfoField ParseFieldPos(const QString &code, const QString &caption, const QString &flags);
    void ShowReaderInfo(const QVector<RedrInfoField> &fields);
    // Locks the block (col..col2, row..row2) of the sheet; -1 in all four: the whole sheet.
    void LockInfoBlock(int col, int col2, int row, int row2, bool lock);
    // Writes every value cell from the fields' Value, coded values as names, private ones masked.
    void strFormatRedrField(const QVector<RedrInfoField> &fields);
    // kind 1: the violation cell; any other kind: the debt cell (red when above 0).
    void pShowRedrVoltDebt(double value, int kind);
    // The display text of one field's Value; std::nullopt: the cell keeps what it shows.
    static std::optional<QString> FormatRedrValue(const QString &code, const QString &value);

    // The loan grid's click, double click, right button and tooltip. Connected once (idempotent).
    void AttachLoanGrid();
    void vsLend_Click();
    void vsLend_DblClick();
    void vsLend_MouseDown(int button);
    void vsLend_MouseMove();

private:
    void loanGridMousePressed(int button, int shift, int xTw, int yTw);
    // ==== end of reader panel and loan grid events ====================================================

    // ==== renewal and the item boxes (src/returning/frmCircMain_renew.cpp, _itemboxes.cpp; the lend box
    // in src/lending/frmCircMain_lendbox.cpp) ==========================================================
public:
    // Renew the loan of the copy in txtLendBookBarCode: by its barcode alone, loading the loan's reader
    // (intRenewBook), or for the reader on screen (intRenewRedrBook). 0 when written and shown, else -1
    // with every refusal shown.
    int intRenewBook();
    int intRenewRedrBook();
    // Enter (13) in the lend, return and single boxes runs the box's sequence and is consumed
    // (KeyAscii 0); other keys are left to the box.
    void txtLendBookBarCode_KeyPress(int &KeyAscii);
    void txtRetBookBarCode_KeyPress(int &KeyAscii);
    void txtSimBarCode_KeyPress(int &KeyAscii);
    // The barcode of the copy a handheld loan holds for the ISBN/ISSN; "" when several do and the item
    // window was opened to choose; strStdNo itself when none does or the query failed (reported).
    QString FindPdaLendByStdNo(const QString &strStdNo);
    // Routes the keys of the three item boxes to their handlers. Once, after the controls are built.
    void AttachItemBoxes();
    // True while a handler of the desk runs (an item box's or the reader box's sequence, a command, a
    // toolbar button); a scan, click or command arriving meanwhile (through the event processing of a
    // tick or a wait) is swallowed with a beep.
    bool m_blnBusy = false;
    // True while a command of the menu or the toolbar runs (the item boxes still take the lines a
    // command feeds them).
    bool m_blnCommandRuns = false;
    // True while the exit command closes the desk: the one close that comes from a running command.
    bool m_blnExitCommand = false;
    // A handler of the desk runs or a modal window of the program is open: the desk's timers wait,
    // and a command or toolbar button is refused with a beep.
    bool deskBusy() const;
    // ==== end of renewal and the item boxes ===========================================================

    // ==== the lend (src/lending/frmCircMain_lend.cpp) =================================================
public:
    // Lends the copy in txtLendBookBarCode to the reader on screen: 0 when the loan was written and
    // shown, -1 otherwise (refused, cancelled or failed; every refusal has been shown).
    int intLendBook();
    // The attachment text lent with the last copy ("" none; "ExitLend" when the lend was given up in
    // the attachment dialog). Cleared at the start of each lend.
    QString m_strAttachment;
    // ==== end of the lend ==============================================================================

    // ==== the return (src/returning/frmCircMain_return.cpp) ===========================================
public:
    // Takes back the copy in txtRetBookBarCode from whoever borrowed it: 0 once the return is stored
    // and the desk shows it, -1 otherwise (refused, cancelled or failed; every refusal has been shown).
    int intRetBook();
    // ==== end of the return ============================================================================

    // ==== fetch requests at a return (src/lending/frmCircMain_relegate.cpp) ============================
public:
    // The returned copy lent at once to the first requester who may have it: 0 when that loan is
    // committed, -1 otherwise. serverNow is the return's server time ("" reads the clock). The reader
    // on screen and the desk's totals stay as they are.
    int intRelegateOnRet(const QString &propNo, const QString &serverNow = QString());
    // The requests of the last return that reached them, the last requester examined and the row served.
    std::shared_ptr<lending::RelegateJob> m_relegate;
    // ==== end of fetch requests ==========================================================================

    // ==== reservations (src/reservations/frmCircMain_preg.cpp) ==========================================
public:
    // Checks (intCheck 1: the verdict into strCheck) or places (any other intCheck) a reservation of the
    // call number at the location for the reader on screen: 0 when placed and shown, else -1.
    int intPregBook(const QString &strCallNo, const QString &strLoca, int intCheck, QString &strCheck);
    // ==== end of reservations ============================================================================
};
