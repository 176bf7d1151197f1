/*
 * Adds two caches over QStyledItemDelegate. sizeHint() builds a CellKey from the model roles that
 * bear on size and looks it up in m_cells. On a miss, measureCell measures it and also lets cells
 * whose one-line text has the same extent share one size; cells that cannot be keyed fall to
 * measure(), keyed by the initialised style option. paintCell() draws a cell into a QImage kept in
 * m_pictures under a PictureKey and copies it out when the painter and viewport allow a plain
 * opaque base, and draws straight otherwise. paintMarked draws a selected cell as unselected plus
 * a light mark, and the table and status delegates build on it.
 */
#include "devicetableitemdelegate.h"

#include "devicetablemodel.h"
#include "sorteddevicemodel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPaintEngine>
#include <QStyle>

#include <cmath>
#include <memory>

namespace {
// Past this many kinds of cells the remembered sizes start anew.
constexpr int MostSizesKept = 4096;

// Read by paintCell: false makes every cell draw straight, with no pictures kept.
bool keepPictures = true;

// The view that asks for sizes for their heights alone (MeasuredItemDelegate::HeightsOnly).
const QWidget *heightsOnlyView = nullptr;

// Measured in place of a text in its cell when only the height counts.
const QString &heightStandIn()
{
    // Static, so sizeHint can compare a cell's text with it and never substitutes twice.
    static const QString text = QStringLiteral("0");
    return text;
}
} // namespace

// Saves the previous view and restores it in the destructor, so nested scopes unwind in order.
MeasuredItemDelegate::HeightsOnly::HeightsOnly(const QWidget *view) : m_was(heightsOnlyView)
{
    heightsOnlyView = view;
}

MeasuredItemDelegate::HeightsOnly::~HeightsOnly()
{
    heightsOnlyView = m_was;
}

bool MeasuredItemDelegate::picturesKept()
{
    return keepPictures;
}

void MeasuredItemDelegate::setPicturesKept(bool kept)
{
    keepPictures = kept;
}

bool MeasuredItemDelegate::PictureKey::operator==(const PictureKey &other) const
{
    return whole == other.whole && under == other.under && hints == other.hints && format == other.format
           && decorationAlignment == other.decorationAlignment && textElideMode == other.textElideMode
           && cell == other.cell && foreground == other.foreground && background == other.background
           && palette == other.palette;
}

uint qHash(const MeasuredItemDelegate::PictureKey &key, uint salt)
{
    // Hashes only the cell, the base colour and the whole flag; operator== compares the rest.
    return qHash(key.cell, salt) ^ key.under ^ (uint(key.whole) << 30);
}

namespace {
// A text or background colour as initStyleOption() takes it from the model:
// none, a colour or a brush; false for anything else.
bool brushOf(const QVariant &value, QBrush *brush)
{
    // No value is accepted and leaves the brush as it was.
    if (!value.isValid())
        return true;
    switch (value.userType()) {
    case QMetaType::QColor:
        *brush = QBrush(qvariant_cast<QColor>(value));
        return true;
    case QMetaType::QBrush:
        *brush = qvariant_cast<QBrush>(value);
        return true;
    default:
        // Any other type is refused, and the cell is then keyed from the full style option.
        return false;
    }
}

// The index to read a cell's roles at. A proxy that only sorts and filters
// answers data() with its source's: read there, the cell is mapped once, not
// once per role.
QModelIndex dataIndex(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    if (!model)
        return index;
    const QMetaObject *kind = model->metaObject();
    // Only these two exact classes are mapped; any other model, subclasses included, is read at
    // the index it was given.
    if (kind != &SortedDeviceModel::staticMetaObject && kind != &QSortFilterProxyModel::staticMetaObject)
        return index;
    const QModelIndex source = static_cast<const QSortFilterProxyModel *>(model)->mapToSource(index);
    // An index the proxy cannot map is read at the proxy index.
    return source.isValid() ? source : index;
}
} // namespace

bool MeasuredItemDelegate::modelPictureKey(const QStyleOptionViewItem &option, const QModelIndex &index,
                                           PictureKey *key)
{
    QVariant display;
    QVariant decoration;
    // Taken from the view's option, since no initStyleOption has run on this path.
    key->cell.option = OptionKey(option);
    const QModelIndex cell = dataIndex(index);
    // False when any role has a type the key cannot hold; paintCell then keys the cell from the
    // full style option.
    return cellKey(option, cell, &key->cell, &display, &decoration)
           && brushOf(cell.data(Qt::ForegroundRole), &key->foreground)
           && brushOf(cell.data(Qt::BackgroundRole), &key->background);
}

void MeasuredItemDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    // Without a widget, the application style draws.
    QStyle *style = widget ? widget->style() : QApplication::style();
    // What lies under the cell: the viewport's own background, nothing the
    // row puts there (a selected or alternate row paints its panel first).
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
    const QWidget *viewport = area ? area->viewport() : nullptr;
    const QBrush under = viewport ? viewport->palette().brush(viewport->backgroundRole()) : QBrush();
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    auto *target = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    const QTransform transform = painter->deviceTransform();
    // Pictures are used only where a picture filled with the viewport's opaque base colour looks
    // exactly like drawing in place: an unscaled raster image at whole-pixel offsets, full
    // opacity, source-over, and no selected or alternate row panel beneath.
    const bool plainBase = keepPictures && target && engine->type() == QPaintEngine::Raster && !option.rect.isEmpty()
                           && target->devicePixelRatio() == 1.0 && viewport && viewport->autoFillBackground()
                           && under.style() == Qt::SolidPattern && under.color().alpha() == 255
                           && !(option.state & QStyle::State_Selected)
                           && !(option.features & QStyleOptionViewItem::Alternate)
                           && transform.type() <= QTransform::TxTranslate
                           && transform.dx() == std::floor(transform.dx())
                           && transform.dy() == std::floor(transform.dy()) && painter->opacity() == 1.0
                           && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    // A cell met before is known by its model values; its style option is
    // made only to draw it.
    QStyleOptionViewItem opt(option);
    PictureKey key;
    // On this path the key comes from model roles alone, and initStyleOption runs only if the cell
    // must actually be drawn.
    const bool fromModel = plainBase && modelPictureKey(option, index, &key);
    if (!fromModel) {
        initStyleOption(&opt, index);
        key.cell.text = opt.text;
        key.cell.font = opt.font;
        key.cell.decoration = opt.icon.cacheKey();
        key.cell.checkState = int(opt.checkState);
        key.cell.locale = opt.locale;
        key.cell.option = OptionKey(opt);
        key.background = opt.backgroundBrush;
        // whole marks keys built from the full option, so they never equal the model-built key of
        // the same cell.
        key.whole = true;
    }
    const Qt::BrushStyle background = key.background.style();
    // A patterned or gradient background cannot be baked over a plain base colour.
    if (!plainBase || (background != Qt::NoBrush && background != Qt::SolidPattern)) {
        if (fromModel)
            initStyleOption(&opt, index);
        m_texts.drawItem(style, opt, painter);
        return;
    }
    // Model-built keys have no initialised palette, so the view's palette is used.
    key.palette = key.whole ? opt.palette : option.palette;
    key.decorationAlignment = int(option.decorationAlignment);
    key.textElideMode = int(option.textElideMode);
    // Part of the key because the picture is filled with this colour.
    key.under = under.color().rgba();
    key.hints = int(painter->renderHints());
    // The picture is made in the target's format so it can be copied as is.
    key.format = int(target->format());
    // On a hit the cell is drawn without running initStyleOption at all.
    const QImage *picture = m_pictures.object(key);
    if (!picture) {
        if (fromModel)
            initStyleOption(&opt, index);
        // Sized to the cell and filled with the base colour, then drawn with the cell's top-left
        // moved to the origin.
        auto made = std::make_unique<QImage>(opt.rect.size(), target->format());
        made->fill(under.color());
        QPainter p(made.get());
        p.setRenderHints(painter->renderHints());
        p.translate(-opt.rect.topLeft());
        m_texts.drawItem(style, opt, &p);
        p.end();
        picture = made.get();
        // The cache takes ownership, with the byte size as cost; when insert fails the image is
        // already gone, so picture is not read again on that path.
        if (!m_pictures.insert(key, made.release(), int(picture->sizeInBytes()))) {
            // Larger than the whole store: drawn straight.
            m_texts.drawItem(style, opt, painter);
            return;
        }
    }
    painter->drawImage(option.rect.topLeft(), *picture);
}

// Records the style the view uses, or the application style, so a change of style gives new keys.
MeasuredItemDelegate::OptionKey::OptionKey(const QStyleOptionViewItem &option)
    : decorationSize(option.decorationSize)
    , rectSize(option.rect.size())
    , features(int(option.features))
    , decorationPosition(int(option.decorationPosition))
    , displayAlignment(int(option.displayAlignment))
    , state(int(option.state))
    , viewItemPosition(int(option.viewItemPosition))
    , direction(int(option.direction))
    , style(option.widget ? option.widget->style() : QApplication::style())
    , widget(option.widget)
{
}

MeasuredItemDelegate::OptionKey MeasuredItemDelegate::sizeOptionKey(const QStyleOptionViewItem &option)
{
    OptionKey key(option);
    // The style measures a cell from its contents; the rectangle the view
    // gives bounds only wrapped text. The views ask with rectangles of their
    // own (a new row, a column's width, a row's height): one size for all.
    if (!(option.features & QStyleOptionViewItem::WrapText))
        key.rectSize = QSize();
    return key;
}

bool MeasuredItemDelegate::OptionKey::operator==(const OptionKey &other) const
{
    return decorationSize == other.decorationSize && rectSize == other.rectSize && features == other.features
           && decorationPosition == other.decorationPosition && displayAlignment == other.displayAlignment
           && state == other.state && viewItemPosition == other.viewItemPosition && direction == other.direction
           && style == other.style && widget == other.widget;
}

bool MeasuredItemDelegate::SizeKey::operator==(const SizeKey &other) const
{
    return text == other.text && checkState == other.checkState && option == other.option && font == other.font;
}

uint qHash(const MeasuredItemDelegate::SizeKey &key, uint salt)
{
    // Only cheap fields are mixed in; the font and most option fields are left to operator==.
    return qHash(key.text, salt) ^ uint(key.option.features) ^ (uint(key.option.decorationSize.width()) << 8)
           ^ (uint(key.option.rectSize.width()) << 16) ^ (uint(key.option.state) << 4);
}

bool MeasuredItemDelegate::CellKey::operator==(const CellKey &other) const
{
    return text == other.text && textType == other.textType && decoration == other.decoration
           && decorationType == other.decorationType && alignment == other.alignment
           && checkState == other.checkState && option == other.option && font == other.font
           && locale == other.locale;
}

uint qHash(const MeasuredItemDelegate::CellKey &key, uint salt)
{
    return qHash(key.text, salt) ^ uint(key.textType) ^ (uint(key.decoration) << 3) ^ (uint(key.alignment) << 9)
           ^ (uint(key.option.rectSize.width()) << 16) ^ (uint(key.option.state) << 4);
}

bool MeasuredItemDelegate::cellKey(const QStyleOptionViewItem &option, const QModelIndex &index, CellKey *key,
                                   QVariant *display, QVariant *decoration)
{
    // The roles QStyledItemDelegate::initStyleOption() reads that bear on the
    // size; colours and brushes do not.
    *display = index.data(Qt::DisplayRole);
    // A null or missing display role leaves the text empty and textType 0, which measureCell reads
    // as no text.
    if (display->isValid() && !display->isNull()) {
        key->textType = display->userType();
        switch (key->textType) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Numbers are keyed by their string, and textType stays in the key, so 5 and "5"
            // remain distinct.
            key->text = display->toString();
            break;
        default:
            // A refused type sends the caller to its full-option path.
            return false;
        }
    }
    *decoration = index.data(Qt::DecorationRole);
    if (decoration->isValid() && !decoration->isNull()) {
        key->decorationType = decoration->userType();
        switch (key->decorationType) {
        case QMetaType::QIcon:
            key->decoration = qvariant_cast<QIcon>(*decoration).cacheKey();
            break;
        case QMetaType::QPixmap:
            key->decoration = qvariant_cast<QPixmap>(*decoration).cacheKey();
            break;
        case QMetaType::QImage:
            key->decoration = qvariant_cast<QImage>(*decoration).cacheKey();
            break;
        default:
            return false;
        }
    }
    const QVariant font = index.data(Qt::FontRole);
    // A model font is resolved against the view's, so attributes it leaves unset come from
    // option.font.
    key->font = font.isValid() && !font.isNull() ? qvariant_cast<QFont>(font).resolve(option.font) : option.font;
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (alignment.isValid() && !alignment.isNull())
        key->alignment = alignment.toInt();
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid() && !check.isNull())
        key->checkState = check.toInt();
    key->locale = option.locale;
    return true;
}

QSize MeasuredItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As QStyledItemDelegate::sizeHint() measures.
    const QModelIndex at = dataIndex(index);
    const QVariant given = at.data(Qt::SizeHintRole);
    // A size given by the model wins over any measurement and is not cached.
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    // The two -1 values mark alignment and check state as absent, which measureCell tests with >=
    // 0.
    CellKey cell{QString(), 0, option.font, 0, 0, -1, -1, option.locale, sizeOptionKey(option)};
    QVariant display;
    QVariant decoration;
    if (!cellKey(option, at, &cell, &display, &decoration))
        return measure(option, index);
    // A text that changes with every layout (a count in the master's row)
    // is not laid out just for its height.
    if (heightsOnlyView && option.widget == heightsOnlyView && cell.textType == QMetaType::QString
        && cell.text != heightStandIn() && m_texts.inOwnFace(cell.text, cell.font)
        && m_texts.inOwnFace(heightStandIn(), cell.font)) {
        cell.text = heightStandIn();
        display = cell.text;
    }
    const auto known = m_cells.constFind(cell);
    if (known != m_cells.cend())
        return known.value();
    const QSize size = measureCell(option, index, cell, display, decoration);
    // Past MostSizesKept entries the whole map is dropped rather than trimmed, which bounds memory
    // without tracking use.
    if (m_cells.size() >= MostSizesKept)
        m_cells.clear();
    m_cells.insert(cell, size);
    return size;
}

QSize MeasuredItemDelegate::measureCell(const QStyleOptionViewItem &option, const QModelIndex &index,
                                        const CellKey &cell, const QVariant &display,
                                        const QVariant &decoration) const
{
    QStyleOptionViewItem opt(option);
    opt.index = index;
    // Only the roles found to be set are copied into the option.
    if (!(cell.font == option.font)) {
        opt.font = cell.font;
        opt.fontMetrics = QFontMetrics(cell.font);
    }
    if (cell.alignment >= 0)
        opt.displayAlignment = Qt::Alignment(cell.alignment);
    if (cell.checkState >= 0) {
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = Qt::CheckState(cell.checkState);
    }
    switch (cell.decorationType) {
    case QMetaType::QIcon: {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.icon = qvariant_cast<QIcon>(decoration);
        // Mode and state as the icon would be drawn, so actualSize answers for that pixmap.
        const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                         : QIcon::Normal;
        const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        // An icon may offer more than the view's decoration size: never more than that.
        opt.decorationSize = opt.decorationSize.boundedTo(opt.icon.actualSize(opt.decorationSize, mode, state));
        break;
    }
    case QMetaType::QPixmap: {
        const QPixmap pixmap = qvariant_cast<QPixmap>(decoration);
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon(pixmap);
        // A pixmap or image sets the decoration size to its logical size: 64 x 64 at ratio 2 gives
        // 32 x 32.
        opt.decorationSize = pixmap.size() / pixmap.devicePixelRatio();
        break;
    }
    case QMetaType::QImage: {
        const QImage image = qvariant_cast<QImage>(decoration);
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon(QPixmap::fromImage(image));
        opt.decorationSize = image.size() / image.devicePixelRatio();
        break;
    }
    default:
        break;
    }
    if (cell.textType != 0) {
        opt.features |= QStyleOptionViewItem::HasDisplay;
        // displayText applies the locale, so numbers are measured as the view would show them.
        opt.text = displayText(display, opt.locale);
    }
    // The style measures a one-line text by its extent alone: texts as wide
    // and high in a cell alike (serial numbers, addresses) measure alike.
    ExtentKey extent{cell, QSize()};
    // The text itself is dropped from this key, so texts of equal extent under the same font and
    // option share one size.
    extent.cell.text.clear();
    // False leaves the cell to sizeFromContents, with nothing cached in m_extents.
    const bool byExtent = m_texts.textExtent(cell.option.style, opt, &extent.extent);
    if (byExtent) {
        const auto known = m_extents.constFind(extent);
        if (known != m_extents.cend())
            return known.value();
    }
    const QSize size = cell.option.style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), option.widget);
    if (byExtent) {
        if (m_extents.size() >= MostSizesKept)
            m_extents.clear();
        m_extents.insert(extent, size);
    }
    return size;
}

uint qHash(const MeasuredItemDelegate::ExtentKey &key, uint salt)
{
    return qHash(key.cell, salt) ^ uint(key.extent.width() << 12) ^ uint(key.extent.height());
}

QSize MeasuredItemDelegate::measure(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Keyed on the initialised text and font, so any type of role is accepted here.
    const SizeKey key{opt.text, opt.font, int(opt.checkState), sizeOptionKey(opt)};
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.cend())
        return known.value();
    const QSize size = key.option.style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
    if (m_sizes.size() >= MostSizesKept)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

void paintSelectionMark(QPainter *painter, const QRect &rect)
{
    // Drawn over the unselected cell: a translucent tint and one-pixel lines along the top and
    // bottom.
    painter->fillRect(rect, QColor(160, 160, 255, 32));
    // One-pixel lines as rectangles: a filled span, not the stroker.
    const QColor line(70, 90, 200);
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), line);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
}

void MeasuredItemDelegate::paintMarked(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (!(option.state & QStyle::State_Selected)) {
        paintCell(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain(option);
    // Drawn as unselected, so the picture path stays open for selected rows as well.
    plain.state &= ~QStyle::State_Selected;
    paintCell(painter, plain, index);
    paintSelectionMark(painter, option.rect);
}

void DeviceTableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    paintMarked(painter, option, index);
}

QSize DeviceTableItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = MeasuredItemDelegate::sizeHint(option, index);
    // Six pixels more than measured: a height of 20 becomes 26.
    size.rheight() += 6;
    return size;
}

void DeviceTableItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::destroyEditor(editor, index);
    // As in AddressDelegate, the model is told about the cell only after the editor is gone.
    DeviceTableModel::finishEditLater(index);
}

QWidget *DeviceStatusDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // Set here and cleared by the first setEditorData, so the editor is filled once, right after
    // creation, and later model updates leave its value as the user set it.
    m_editorCreated = true;
    return DeviceTableItemDelegate::createEditor(parent, option, index);
}

void DeviceStatusDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!m_editorCreated)
        return;
    m_editorCreated = false;
    DeviceTableItemDelegate::setEditorData(editor, index);
}
