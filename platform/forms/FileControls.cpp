/*
 * Gives the runtime's drive, directory and file list controls over the local file system.
 * DriveListBox treats "/", the home folder and removable mounts as drives and keeps the chosen one
 * by index. DirListBox and FileListBox share FolderListBox. It reads a folder lazily into
 * m_entries with the selection in m_index, and rebuilds its Qt list from them with signals
 * blocked. User actions reach the controls through widget signals and fireFromUser, while property
 * setters raise Change or Click directly. The test functions at the end drive the same widget
 * signals to imitate a user.
 */
#include "platform/forms/FileControls.h"

#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::forms {

using platform::runtime::raiseError;
using platform::runtime::errInvalidPropertyValue;

namespace {

// Converts twips to whole pixels by rounding. Example: with 15 twips per pixel, 1935 twips becomes
// 129 pixels.
int px(float twips) { return int(std::lround(twips / Screen::TwipsPerPixelX())); }
int pxY(float twips) { return int(std::lround(twips / Screen::TwipsPerPixelY())); }

std::optional<QStringList>& rootsOverride()
{
    // When set, driveRoots returns this list instead of looking at the system.
    static std::optional<QStringList> roots;
    return roots;
}

// Names in the order the lists show them: letter case ignored, then by character codes.
void sortNames(QStringList& names)
{
    // Ties under case folding are broken by character code, so "A" (65) sorts before "a" (97).
    // This keeps the order total and repeatable.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

bool isUnder(const QString& path, const QString& root)
{
    // The root "/" holds every absolute path. Any other root needs an exact match or a following
    // '/', so "/home/u" does not hold "/home/user".
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// A folder named relative to `base` (or absolute), checked as the lists open it.
QString resolveFolder(const QString& base, const QString& path)
{
    if (path.isEmpty())
        raiseError(platform::runtime::errPathNotFound);
    // cleanPath removes ".." and doubled slashes. Example: base "/a/b" with "../c" gives "/a/c".
    const QString full = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path);
    const QFileInfo info(full);
    if (!info.exists() || !info.isDir()) {
        // A missing folder that is itself a known drive root is reported as an unavailable device
        // rather than a missing path.
        if (driveRoots().contains(full))
            raiseError(platform::runtime::errDeviceUnavailable);
        raiseError(platform::runtime::errPathNotFound);
    }
    // Listing a folder needs both read and execute permission, so either one missing raises
    // errPathFileAccess.
    if (!info.isReadable() || !info.isExecutable())
        raiseError(platform::runtime::errPathFileAccess);
    return full;
}

QString currentFolder() { return QDir::cleanPath(QDir::currentPath()); }

QString lastName(const QString& path)
{
    // Taking the text after the last '/' would leave the root empty, so "/" is returned whole.
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Lists keep at most this many entries, cut after sorting, so the first names in sort order
// survive.
constexpr int kMaxItems = 32767;

// The entries of a directory list stand indented by their depth, as a tree of open folders.
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndent = 8;

class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        // The text starts depth × kIndent pixels further right. Example: depth 3 gives 24 pixels.
        o.rect.setLeft(o.rect.left() + index.data(kDepthRole).toInt() * kIndent);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Widened by the same amount, so an indented row is not clipped.
        s.rwidth() += index.data(kDepthRole).toInt() * kIndent;
        return s;
    }
};

} // namespace

QStringList driveRoots()
{
    if (rootsOverride())
        return *rootsOverride();
    QStringList roots{QStringLiteral("/")};
    const QString home = QDir::cleanPath(QDir::homePath());
    // The home folder counts as a drive of its own unless it is "/" itself or is not a folder.
    if (home != QLatin1String("/") && QFileInfo(home).isDir())
        roots << home;
    QStringList media;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = QDir::cleanPath(volume.rootPath());
        // Only mounts below these three prefixes count. "/mnt" itself does not match, because the
        // prefix needs its trailing slash.
        const bool removable = root.startsWith(QLatin1String("/media/")) ||
                               root.startsWith(QLatin1String("/run/media/")) ||
                               root.startsWith(QLatin1String("/mnt/"));
        if (volume.isValid() && removable && !roots.contains(root) && !media.contains(root))
            media << root;
    }
    sortNames(media);
    // "/" and home always come first, in that order, ahead of the sorted mounts.
    return roots + media;
}

// ---------------------------------------------------------------------------------------------
// DriveListBox

DriveListBox::DriveListBox(Container& c, const QString& name, int16_t index)
    : Control(ControlKind::DriveListBox, c, name, index, px(1935), pxY(315))
{
    impl().s.back = vbWindowBackground;
}

void DriveListBox::ensureDrives() const
{
    // Getters are const but may be the first access, so the list is read here through a
    // const_cast.
    if (!m_read)
        const_cast<DriveListBox*>(this)->readDrives();
}

void DriveListBox::readDrives()
{
    // Remembers the chosen root so that it can stay chosen after a reread.
    const QString previous = m_index >= 0 ? m_drives[size_t(m_index)].root : QString();
    m_drives.clear();
    for (const QString& root : driveRoots()) {
        const QStorageInfo volume(root);
        // A volume's label is shown only when the root is that volume's own mount point. A home
        // folder on the root volume gets none.
        const bool ownVolume = volume.isValid() && QDir::cleanPath(volume.rootPath()) == root;
        m_drives.push_back({root, ownVolume ? volume.name() : QString()});
    }
    m_read = true;
    // The chosen drive stays while it is there; at first it is the drive of the current directory.
    const QString wanted = previous.isEmpty() ? currentFolder() : previous;
    const int best = driveOf(wanted);
    // With no match, the first drive is chosen when any exist. With an empty list the index stays
    // -1.
    m_index = int16_t(best < 0 && !m_drives.empty() ? 0 : best);
}

int DriveListBox::driveOf(const QString& path) const
{
    // Folders nest (a volume mounted below "/"): the deepest one that holds the path wins.
    int best = -1;
    // Relative paths belong to no drive, so setDrive raises on them.
    if (!QDir::isAbsolutePath(path))
        return best;
    // Example: with drives "/" and "/home/u", the path "/home/u/docs" lies under both, and the
    // longer root "/home/u" wins.
    for (size_t i = 0; i < m_drives.size(); ++i) {
        const QString& root = m_drives[i].root;
        if (isUnder(path, root) && (best < 0 || root.size() > m_drives[size_t(best)].root.size()))
            best = int(i);
    }
    return best;
}

QWidget* DriveListBox::createWidget(QWidget* parent)
{
    ensureDrives();
    auto* w = internal::newComboBox(parent);
    w->setEditable(false);
    // activated fires only for user choices, so these go through fireFromUser. Programmatic
    // choices call choose with fromUser false.
    QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [this](int i) { choose(int16_t(i), true); });
    return w;
}

void DriveListBox::applyState()
{
    Control::applyState();
    pushItems();
}

void DriveListBox::pushItems()
{
    auto* w = static_cast<QComboBox*>(widget());
    if (!w)
        return;
    // Keeps the widget's signals silent while the items are rebuilt and the index is reset.
    const QSignalBlocker block(w);
    w->clear();
    const QIcon icon = w->style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (int16_t i = 0; i < int16_t(m_drives.size()); ++i)
        w->addItem(icon, displayText(i));
    w->setCurrentIndex(m_index);
}

QString DriveListBox::displayText(int16_t index) const
{
    ensureDrives();
    if (index < 0 || size_t(index) >= m_drives.size())
        return {};
    const DriveEntry& d = m_drives[size_t(index)];
    // Example: root "/media/x" with label "DATA" shows as "/media/x [DATA]"; without a label only
    // the root is shown.
    return d.label.isEmpty() ? d.root : d.root + QStringLiteral(" [") + d.label + QLatin1Char(']');
}

void DriveListBox::choose(int16_t index, bool fromUser)
{
    // Choosing the current drive again raises no Change.
    if (index == m_index)
        return;
    m_index = index;
    if (auto* w = static_cast<QComboBox*>(widget())) {
        // The widget follows m_index without signalling back.
        const QSignalBlocker block(w);
        w->setCurrentIndex(index);
    }
    if (fromUser)
        fireFromUser(Change);
    else if (Change)
        Change();
}

QString DriveListBox::Drive() const
{
    touch();
    ensureDrives();
    return m_index >= 0 ? m_drives[size_t(m_index)].root : QString();
}

void DriveListBox::setDrive(const QString& drive)
{
    touch();
    ensureDrives();
    // A drive is taken as the deepest root holding the cleaned path, so any folder on a drive
    // selects it. A path held by no root raises errDeviceUnavailable.
    const int best = driveOf(QDir::cleanPath(drive));
    if (best < 0)
        raiseError(platform::runtime::errDeviceUnavailable);
    choose(int16_t(best), false);
}

QString DriveListBox::List(int16_t index) const
{
    touch();
    ensureDrives();
    // Out-of-range indexes give an empty string instead of an error, unlike setListIndex.
    if (index < 0 || size_t(index) >= m_drives.size())
        return {};
    return m_drives[size_t(index)].root;
}

int16_t DriveListBox::ListCount() const
{
    touch();
    ensureDrives();
    return int16_t(m_drives.size());
}

int16_t DriveListBox::ListIndex() const
{
    touch();
    ensureDrives();
    return m_index;
}

void DriveListBox::setListIndex(int16_t index)
{
    touch();
    ensureDrives();
    if (index < 0 || size_t(index) >= m_drives.size())
        raiseError(errInvalidPropertyValue);
    choose(index, false);
}

void DriveListBox::Refresh()
{
    touch();
    // Rereads the drives; the chosen root stays chosen while it is still listed, so Change is not
    // raised here.
    readDrives();
    pushItems();
    Control::Refresh();
}

void DriveListBox::restoreDesign()
{
    Control::restoreDesign();
    // Forgets the drives so that the next access rereads them and picks the current directory's
    // drive again.
    m_drives.clear();
    m_index = -1;
    m_read = false;
}

// ---------------------------------------------------------------------------------------------
// FolderListBox

FolderListBox::FolderListBox(ControlKind kind, Container& c, const QString& name, int16_t index, float height)
    : Control(kind, c, name, index, px(1935), pxY(height))
{
    impl().s.back = vbWindowBackground;
}

void FolderListBox::ensurePath() const
{
    // An empty path marks a list that has not been read yet; it then opens at the current
    // directory.
    if (m_path.isEmpty()) {
        auto* self = const_cast<FolderListBox*>(this);
        self->m_path = currentFolder();
        self->read();
    }
}

QWidget* FolderListBox::createWidget(QWidget* parent)
{
    ensurePath();
    auto* w = new QListWidget(parent);
    // Programmatic row changes happen under signal blockers, so this handler only sees user
    // selections.
    QObject::connect(w, &QListWidget::currentRowChanged, w, [this](int row) { userSelected(row); });
    return w;
}

void FolderListBox::applyState()
{
    Control::applyState();
    pushItems();
}

void FolderListBox::pushItems()
{
    auto* w = static_cast<QListWidget*>(widget());
    if (!w)
        return;
    const QSignalBlocker block(w);
    w->clear();
    addItems(*w);
    // m_index counts from the first entry, so the widget row is offset by levels(). Index -1 with
    // no offset leaves no row current.
    w->setCurrentRow(m_index + levels());
}

void FolderListBox::userSelected(int row)
{
    // Rows above the entries give negative indexes, which are accepted. Example: levels() of 3 and
    // row 1 give index -2.
    const int index = row - levels();
    if (row < 0 || index >= m_entries.size() || index == m_index)
        return;
    m_index = int16_t(index);
    fireFromUser(Click);
}

QString FolderListBox::Path() const
{
    touch();
    ensurePath();
    return m_path;
}

void FolderListBox::setPath(const QString& path)
{
    touch();
    ensurePath();
    // Resolved against the current path, so relative names move from here. Example: "/a/b" with
    // ".." gives "/a".
    const QString full = resolveFolder(m_path, path);
    const bool changed = full != m_path;
    m_path = full;
    // Rereading always resets the selection to -1, even when the path is unchanged.
    read();
    pushItems();
    if (changed)
        pathChanged();
}

int16_t FolderListBox::ListCount() const
{
    touch();
    ensurePath();
    return int16_t(m_entries.size());
}

int16_t FolderListBox::ListIndex() const
{
    touch();
    ensurePath();
    return m_index;
}

void FolderListBox::setListIndex(int16_t index)
{
    touch();
    ensurePath();
    // -1 is no entry, or a directory list's Path; a directory list reaches up to the root below that.
    const int lowest = -std::max(1, int(levels()));
    if (index < lowest || index >= m_entries.size())
        raiseError(errInvalidPropertyValue);
    if (index == m_index)
        return;
    m_index = index;
    if (auto* w = static_cast<QListWidget*>(widget())) {
        const QSignalBlocker block(w);
        w->setCurrentRow(index + levels());
    }
    if (Click)
        Click();
}

void FolderListBox::Refresh()
{
    touch();
    ensurePath();
    // Rereads the same folder, which also clears the selection.
    read();
    pushItems();
    Control::Refresh();
}

void FolderListBox::restoreDesign()
{
    Control::restoreDesign();
    // Clearing the path makes the next access reopen the current directory.
    m_path.clear();
    m_entries.clear();
    m_index = -1;
}

// ---------------------------------------------------------------------------------------------
// DirListBox

DirListBox::DirListBox(Container& c, const QString& name, int16_t index)
    : FolderListBox(ControlKind::DirListBox, c, name, index, 1215)
{
}

void DirListBox::read()
{
    m_chain.clear();
    // Walks upward with QFileInfo::path and prepends each folder, so the root comes first.
    // Example: "/a/b" gives "/", "/a", "/a/b". The size check ends the walk if the root is never
    // reached.
    for (QString p = m_path;; p = QFileInfo(p).path()) {
        m_chain.prepend(p);
        if (p == QLatin1String("/") || m_chain.size() > 4096)
            break;
    }
    QStringList names = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    sortNames(names);
    if (names.size() > kMaxItems)
        names.resize(kMaxItems);
    m_entries.clear();
    for (const QString& name : names)
        m_entries << (m_path == QLatin1String("/") ? QStringLiteral("/") + name : m_path + QLatin1Char('/') + name);
    m_index = -1;
}

QWidget* DirListBox::createWidget(QWidget* parent)
{
    auto* w = static_cast<QListWidget*>(FolderListBox::createWidget(parent));
    w->setItemDelegate(new IndentDelegate(w));
    // Double-clicking opens a folder, while a single selection only raises Click.
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [this, w](QListWidgetItem* item) {
        userOpened(w->row(item));
    });
    return w;
}

void DirListBox::addItems(QListWidget& w) const
{
    const QIcon open = w.style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = w.style()->standardIcon(QStyle::SP_DirClosedIcon);
    // Chain folders are indented by their depth from the root, and every entry sits one level
    // below the last chain folder. Example: a chain of three puts the entries at depth 3.
    int depth = 0;
    for (const QString& folder : m_chain) {
        auto* item = new QListWidgetItem(open, lastName(folder));
        item->setData(kDepthRole, depth++);
        w.addItem(item);
    }
    for (const QString& folder : m_entries) {
        auto* item = new QListWidgetItem(closed, lastName(folder));
        item->setData(kDepthRole, depth);
        w.addItem(item);
    }
}

void DirListBox::userOpened(int row)
{
    // Chain rows give negative indexes, which List maps back to chain folders. Example: three
    // levels and row 0 give -3, which is "/".
    const int index = row - levels();
    if (row < 0 || index >= m_entries.size())
        return;
    const QString target = List(int16_t(index));
    // The path is captured now, so the list is reread to the folder that was double-clicked, not
    // to whatever row is current later.
    fireFromUser([this, target] { setPath(target); });
}

void DirListBox::pathChanged()
{
    if (Change)
        Change();
}

QString DirListBox::List(int16_t index) const
{
    touch();
    ensurePath();
    if (index >= 0)
        return index < m_entries.size() ? m_entries[index] : QString();
    // Negative indexes count back from Path: -1 is Path itself and -levels() is the root; anything
    // further up gives an empty string.
    const int fromTop = levels() + index;  // -1 is the last of the chain
    return fromTop >= 0 ? m_chain[fromTop] : QString();
}

void DirListBox::restoreDesign()
{
    FolderListBox::restoreDesign();
    m_chain.clear();
}

// ---------------------------------------------------------------------------------------------
// FileListBox

namespace {

// One wildcard pattern as an anchored expression: "*" any run, "?" one character, the rest literal.
QRegularExpression wildcard(const QString& pattern)
{
    QString rx;
    for (QChar ch : pattern) {
        // Every character other than '*' and '?' is escaped, so dots and brackets in a pattern
        // match themselves.
        if (ch == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (ch == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(ch));
    }
    // Anchored and case-insensitive, so "*.txt" matches "A.TXT" but not "a.txt.bak".
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
}

struct Matcher {
    explicit Matcher(const QString& patterns)
    {
        for (const QString& part : patterns.split(QLatin1Char(';'))) {
            const QString p = part.trimmed();
            if (p.isEmpty())
                continue;
            // "*.*" or "*" anywhere in the list lets every name through.
            if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
                all = true;
                continue;
            }
            expressions.push_back(wildcard(p));
            // "name.*" stands for the name with any extension or none.
            if (p.endsWith(QLatin1String(".*")))
                expressions.push_back(wildcard(p.left(p.size() - 2)));
        }
        // A pattern that is empty or holds only blanks and separators shows every file.
        if (expressions.empty())
            all = true;
    }
    bool matches(const QString& name) const
    {
        if (all)
            return true;
        for (const QRegularExpression& e : expressions)
            if (e.match(name).hasMatch())
                return true;
        return false;
    }
    // Set when one of the patterns matches everything, so no expression needs to be tried.
    bool all = false;
    std::vector<QRegularExpression> expressions;
};

} // namespace

FileListBox::FileListBox(Container& c, const QString& name, int16_t index)
    : FolderListBox(ControlKind::FileListBox, c, name, index, 1260)
{
}

void FileListBox::read()
{
    const Matcher matcher(m_pattern);
    m_entries.clear();
    // Only plain files are listed, by name without their folder; the sort and cut come after
    // filtering.
    for (const QString& name : QDir(m_path).entryList(QDir::Files))
        if (matcher.matches(name))
            m_entries << name;
    sortNames(m_entries);
    if (m_entries.size() > kMaxItems)
        m_entries.resize(kMaxItems);
    m_index = -1;
}

void FileListBox::addItems(QListWidget& w) const { w.addItems(m_entries); }

void FileListBox::pathChanged()
{
    if (PathChange)
        PathChange();
}

QString FileListBox::Pattern() const
{
    touch();
    return m_pattern;
}

void FileListBox::setPattern(const QString& pattern)
{
    touch();
    // Makes sure a folder is open before the list is reread with the new pattern.
    ensurePath();
    const bool changed = pattern != m_pattern;
    m_pattern = pattern;
    read();
    pushItems();
    // The list is reread even for an unchanged pattern, but PatternChange fires only on a real
    // change.
    if (changed && PatternChange)
        PatternChange();
}

// With no selection, index -1 gives an empty name.
QString FileListBox::FileName() const { return List(ListIndex()); }

QString FileListBox::List(int16_t index) const
{
    touch();
    ensurePath();
    return index >= 0 && index < m_entries.size() ? m_entries[index] : QString();
}

void FileListBox::saveDesign()
{
    Control::saveDesign();
    // Keeps the pattern so that restoreDesign can bring it back after FolderListBox clears the
    // path and the entries.
    m_designPattern = m_pattern;
}

void FileListBox::restoreDesign()
{
    FolderListBox::restoreDesign();
    m_pattern = m_designPattern;
}

// ---------------------------------------------------------------------------------------------
// test hooks

namespace testing {

void setDriveRoots(const QStringList& roots)
{
    QStringList cleaned;
    // Cleaned the same way as paths are before they are compared, so "/media/x/" matches
    // "/media/x". Lists that were already read keep their drives until a Refresh or restoreDesign.
    for (const QString& r : roots)
        cleaned << QDir::cleanPath(r);
    rootsOverride() = cleaned;
}

void clearDriveRoots() { rootsOverride().reset(); }

void chooseDrive(DriveListBox& list, int16_t index)
{
    auto* w = qobject_cast<QComboBox*>(internal::widget(list));
    if (!w || !list.Visible() || !list.Enabled() || index < 0 || index >= w->count())
        return;
    w->setCurrentIndex(index);
    // Emits the same signal a user's choice does, so the change goes through fireFromUser.
    emit w->activated(index);
}

static QListWidget* listWidget(Control& list)
{
    auto* w = qobject_cast<QListWidget*>(internal::widget(list));
    // A hidden or disabled list gives null, so the clicks below do nothing on it.
    return w && list.Visible() && list.Enabled() ? w : nullptr;
}

// The row of a directory list's entry: the entries from the root down to Path come first.
static int dirRow(DirListBox& list, int16_t index)
{
    // Counts the levels above the entries by asking List for -1, -2 and so on until an empty
    // string comes back. Example: a chain of three makes index 0 row 3.
    int levels = 0;
    while (!list.List(int16_t(-1 - levels)).isEmpty())
        ++levels;
    return index + levels;
}

void clickItem(DirListBox& list, int16_t index)
{
    QListWidget* w = listWidget(list);
    const int r = w ? dirRow(list, index) : -1;
    // Setting the row fires currentRowChanged, which reaches userSelected as a user's click would.
    if (r >= 0 && r < w->count())
        w->setCurrentRow(r);
}

void doubleClickItem(DirListBox& list, int16_t index)
{
    QListWidget* w = listWidget(list);
    const int r = w ? dirRow(list, index) : -1;
    if (!w || r < 0 || r >= w->count())
        return;
    w->setCurrentRow(r);
    // Emits the double-click signal that DirListBox uses to open the folder.
    emit w->itemDoubleClicked(w->item(r));
}

void clickItem(FileListBox& list, int16_t index)
{
    // A file list has no rows above its entries, so the index is the row.
    if (QListWidget* w = listWidget(list); w && index >= 0 && index < w->count())
        w->setCurrentRow(index);
}

void doubleClickItem(FileListBox& list, int16_t index)
{
    QListWidget* w = listWidget(list);
    if (!w || index < 0 || index >= w->count())
        return;
    w->setCurrentRow(index);
    // The double-click itself arrives on the list's viewport, where the control's events are raised.
    QWidget* viewport = w->viewport();
    const QPoint at = w->visualItemRect(w->item(index)).center();
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace testing
} // namespace platform::forms
