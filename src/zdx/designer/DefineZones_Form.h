#pragma once
// The zone designer: one page of an image with a drawing layer of rectangles over it.
// Mode 0 draws the ad-hoc OCR zones of a working page, mode 2 the area of the field being
// edited; both hand their rectangles back as a zone list in DefinedZones. Mode 1 (the ZDX
// Admin window's "Define Template") edits the objects of the current ZDX's template pages
// directly: data fields, OMR groups, omit regions and registration points are created by
// drawing, moved and resized with the mouse, and deleted, renumbered and moved by the
// tools. The shared state (ZoneImagePath, ActiveZonePage, DefinedZones, TemplateZoneMode,
// TemplateObjectsMode, DesignerObjectType) is set by the caller.

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

class PageView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class ZDX_Class;
struct ZoneRect;
class ZDX_Form;
class ZDX_TemplatePage_Class;
class ZoneLayerView;

class DefineZones_Form : public QDialog
{
    Q_OBJECT
public:
    // Object types of mode 1, in the order of ObjectType_ComboBox.
    enum ObjectType : int32_t { TypeData = 0, TypeGroup = 1, TypeOmit = 2, TypeRego = 3 };
    // The context-menu commands of mode 1.
    static constexpr int kPropertiesCommand = 20000;
    static constexpr int kDeleteCommand = 20001;

    // admin: the ZDX Admin window the designer works for in modes 1 and 2 (may be null).
    explicit DefineZones_Form(ZDX_Form* admin = nullptr, QWidget* parent = nullptr);
    ~DefineZones_Form() override;

    // Loads the window for the calling mode and shows it modally; returns when it closes.
    void ShowForm(int32_t mode);
    // Installs the designer as the page OCR's ad-hoc zone window (mode 0).
    static void Install();

    int32_t CallingMode() const { return m_mode; }

    void InitialiseZones();
    void RedrawZones(int32_t kind);
    void MovedDataZones(int32_t page, int32_t down, int32_t right);

    // OMR boxes and groups.
    [[nodiscard]] bool AssignGroupMembers(int32_t page, int32_t group, int32_t left, int32_t top,
                                          int32_t right, int32_t bottom);
    void DrawNewOMRZone(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t page,
                        const QString& hit, const QString& miss);
    void DrawManualOMRZones(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rows,
                            int32_t columns, int32_t boxHeight, int32_t boxWidth, QString hits,
                            QString misses);
    // A box field for each mark the box detection left in the word table, inside the area.
    void DrawAutoOMRZones(int32_t left, int32_t top, int32_t right, int32_t bottom, QString hits,
                          QString misses);

    // Tools.
    void ShowObjectProperties(int32_t element);
    void DeleteDesignerObject(int32_t element);
    void ShowPage(int32_t page);
    [[nodiscard]] bool AddToReorderArray(int32_t fieldNumber);
    void ApplyReorder();
    void CancelReorder();
    [[nodiscard]] bool ReorderMode() const { return m_reorderMode; }
    QList<int32_t> ReorderList() const { return m_reorderList; }
    [[nodiscard]] bool AreaMode() const { return m_areaMode; }
    [[nodiscard]] bool RulerMode() const { return m_rulerMode; }

    // ---- Controls (objectName = member name) -------------------------------------------
    PageView* picOCRzones = nullptr;
    ZoneLayerView* notNotate = nullptr;
    QLabel* Dimensions_Label = nullptr;
    QLabel* ZoneName_Label = nullptr;
    QPushButton* Select_Button = nullptr;
    QPushButton* Add_Button = nullptr;
    QPushButton* Delete_Button = nullptr;
    QPushButton* Modify_Button = nullptr;
    QPushButton* Trash_Button = nullptr;
    QPushButton* Move_Button = nullptr;
    QPushButton* Resize_OMR_Zones_Button = nullptr;
    QPushButton* Reorder_Button = nullptr;
    QPushButton* Defaults_Button = nullptr;
    QLabel* ObjectType_Label = nullptr;
    QComboBox* ObjectType_ComboBox = nullptr;
    QPushButton* ZoomIn_Button = nullptr;
    QPushButton* ZoomOut_Button = nullptr;
    QPushButton* PrevPage_Button = nullptr;
    QPushButton* NextPage_Button = nullptr;
    QLineEdit* PageNumber_Textbox = nullptr;
    QPushButton* Close_Button = nullptr;
    QMenu* mnuPopup = nullptr;
    QAction* mnuZoomArea = nullptr;
    QAction* mnuPopupRuler = nullptr;
    QTimer* FormLaunch_Timer = nullptr;

    void done(int result) override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void Form_Load();
    void Form_Unload();
    [[nodiscard]] bool handleKey(int key);
    void ObjectType_ComboBox_Click();
    void Select_Button_Click();
    void Add_Button_Click();
    void Delete_Button_Click();
    void Modify_Button_Click();
    void Trash_Button_Click();
    void Move_Button_Click();
    void Resize_OMR_Zones_Button_Click();
    void Reorder_Button_Click();
    void Defaults_Button_Click();
    void ZoomIn_Button_Click();
    void ZoomOut_Button_Click();
    void PrevPage_Button_Click();
    void NextPage_Button_Click();
    void Close_Button_Click();
    void FormLaunch_Timer_Timer();

    // Layer events.
    void picOCRzones_MouseUp();
    void notNotate_AnnotateEvent(int32_t element, bool moved);
    void elementDoubleClicked(int32_t element);
    void contextCommand(int command, int32_t element);
    void bandPressed(Qt::MouseButton button, const QPointF& pagePos);
    void bandMoved(const QPointF& pagePos);
    void bandReleased();

    void createObject(int32_t element, const QRect& edges);
    void createGroup(int32_t element, const QRect& edges);
    // The edges of data zone, omit region or registration point n (kind "Z", "O", "R") of
    // the page, written to the model.
    void writeObjectEdges(ZDX_Class& z, QChar kind, int32_t n, const ZoneRect& zone);
    void UpdateObjectFromElement(const QRect& edges, int32_t element, const QString& tag);
    void showDimensions(const QRect& edges);
    void showElementName(const QString& tag);
    int32_t drawObject(const QRect& edges, const QColor& colour, const QString& tag);
    void setReorderMark(int32_t element, bool marked);
    [[nodiscard]] bool isReorderMarked(int32_t element) const;
    int32_t fieldRectangleCount() const;
    void enableDrawingButtons(bool enable);
    void loadPage();
    void syncAdminGrid();
    void showGroupProperties(int32_t group);
    void enablePageButtons();

    ZDX_Class* zdx() const;
    ZDX_TemplatePage_Class* templatePage() const;
    double imageXResolution() const;
    double imageYResolution() const;
    static int32_t tagNumber(const QString& tag);

    ZDX_Form* m_admin = nullptr;
    int32_t m_mode = 0;
    bool m_reorderMode = false;
    QList<int32_t> m_reorderList;
    bool m_skipNextBand = false;
    bool m_areaMode = false;
    bool m_rulerMode = false;
    bool m_bandActive = false;
    int32_t m_launchElement = 0;
    bool m_modelChanged = false;  // mode 1: a tool or a drawing may have changed the ZDX
    int32_t m_releaseElement = 0; // drawn, moved or resized by the mouse since the press
    bool m_unloaded = false;
    bool m_handlingRelease = false;
    int32_t m_splitGroupsMade = 0; // groups per row or column of the last manual layout
};
