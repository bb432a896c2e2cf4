/*
 * Gives the program its colours from a built-in table and remembers each operator's choice in the
 * account database. A name travels from jxc_skin or from the combo box into ChangeSkin, which
 * looks it up, builds a palette from one base colour and sets it on the whole application. Picking
 * a name shows it at once; storing it is a separate step in btnOKClick.
 */
#include "shell/skin.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {

// One base colour is enough for a skin; ChangeSkin derives the other colours from it. The value is
// written 0xRRGGBB, so Blue, 0xdbe6f4, has red 0xdb, green 0xe6 and blue 0xf4.
struct Skin {
    const char* name;
    QRgb base;   // window colour
    bool dark;
};
// Neutral names where a well-known look belongs to another product.
const Skin kSkins[] = {
    {"Black", 0x3a3a3a, true},         {"Blue", 0xdbe6f4, false},        {"Blueprint", 0x2b4a6f, true},
    {"Caramel", 0xe8d9bf, false},      {"Coffee", 0xd9c8b0, false},      {"DarkRoom", 0x2e2e33, true},
    {"DarkSide", 0x26282c, true},      {"DarkStyle", 0x333337, true},    {"Classic", 0xf0f0f0, false},
    {"Foggy", 0xe4e8ec, false},        {"GlassOceans", 0xcfe3ee, false}, {"HighContrast", 0x000000, true},
    {"iMaginary", 0xf4f6fa, false},    {"Lilian", 0xeee6f2, false},      {"LiquidSky", 0xd7e9f7, false},
    {"LondonSky", 0xdfe5ea, false},    {"Mac", 0xececec, false},         {"Metropolis", 0xffffff, false},
    {"MetropolisDark", 0x1f1f1f, true}, {"MoneyTwins", 0xd6e4d5, false}, {"Black2007", 0x4b4b4b, true},
    {"Blue2007", 0xc4d9f1, false},     {"Green2007", 0xcfe6cf, false},   {"Pink2007", 0xf3d9e5, false},
    {"Silver2007", 0xe3e7ec, false},   {"Black2010", 0x505050, true},    {"Blue2010", 0xcfddee, false},
    {"Silver2010", 0xe9edf1, false},   {"DarkGray2013", 0xc8c8c8, false}, {"LightGray2013", 0xeaeaea, false},
    {"White2013", 0xffffff, false},    {"Colorful2016", 0xe6e6e6, false}, {"Dark2016", 0x444444, true},
    {"Pumpkin", 0xf5d7b0, false},      {"Seven", 0xe8eef6, false},       {"SevenClassic", 0xdde5ef, false},
    {"Sharp", 0x3c3c3c, true},         {"SharpPlus", 0x464646, true},    {"Silver", 0xe6e8eb, false},
    {"SpringTime", 0xe5f2dc, false},   {"Stardust", 0xd8d4cc, false},    {"Summer2008", 0xf1ecd2, false},
    {"TheAsphaltWorld", 0x585c60, true}, {"Valentine", 0xf6dde2, false}, {"StudioBlue", 0xcfdaf0, false},
    {"StudioDark", 0x2d2d30, true},    {"StudioLight", 0xf5f5f5, false}, {"Studio2010", 0xbccbe0, false},
    {"Whiteprint", 0xfdfdfd, false},   {"Xmas2008Blue", 0xcad9ec, false},
};

QString g_current;

}  // namespace

QStringList TF_Skin::skinNames()
{
    QStringList out;
    for (const Skin& s : kSkins)
        out << QString::fromLatin1(s.name);
    return out;
}

QString TF_Skin::currentSkin() { return g_current; }

TF_Skin::TF_Skin(QWidget* parent) : QDialog(parent), comSkin(new QComboBox(this))
{
    setObjectName(QStringLiteral("F_Skin"));
    setWindowTitle(QStringLiteral("更换皮肤"));
    comSkin->addItems(skinNames());
    auto* ok = new QPushButton(QStringLiteral("确定更换"), this);
    ok->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请选择皮肤："), this));
    row->addWidget(comSkin, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(row);
    l->addWidget(ok, 0, Qt::AlignRight);
    resize(320, 110);
    // textActivated fires when the user picks an entry, not when code sets the index, so
    // FormActivate can preselect a name without applying a skin.
    connect(comSkin, &QComboBox::textActivated, this, &TF_Skin::ChangeSkin);
    connect(ok, &QPushButton::clicked, this, &TF_Skin::btnOKClick);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { reject(); });
}

// An operator without a row gives an empty name and gets a row with the default. That row matters
// later: btnOKClick only updates, and an update without a matching row would store nothing.
QString TF_Skin::operatorSkin()
{
    const db::Params who = db::Params::of({{"op", curAdminName}});
    const db::Result r = accountDb().query(QStringLiteral("select skin_name from jxc_skin where a_name=:op"), who);
    QString name = r.rows.value(0).value(0).toString();
    if (name.isEmpty()) {
        name = QStringLiteral("iMaginary");
        accountDb().exec(QStringLiteral("insert into jxc_skin (skin_name,a_name) values ('iMaginary',:op)"), who);
    }
    return name;
}

// findText gives -1 for a stored name that is not in the table, and the box then shows no
// selection.
void TF_Skin::FormActivate() { comSkin->setCurrentIndex(comSkin->findText(operatorSkin())); }

void TF_Skin::setAdminSkin() { ChangeSkin(operatorSkin()); }

void TF_Skin::ChangeSkin(const QString& name)
{
    const Skin* found = nullptr;
    for (const Skin& s : kSkins)
        if (name == QLatin1String(s.name))
            found = &s;
    // Leaving before the palette is touched keeps the present look and g_current in step.
    if (!found)
        return;
    const QColor base(found->base);
    QPalette p;
    if (found->dark) {
        const QColor text(0xe8, 0xe8, 0xe8);
        // The arguments are window text, button, light, dark, mid, text, bright text, base and
        // window. Entry fields (base) get darker(115), a shade deeper than the window around them;
        // the button colour given here is replaced below by a lighter one, so that buttons stand
        // out.
        p = QPalette(text, base, base.lighter(130), base.darker(130), base.darker(110), text, text,
                     base.darker(115), base);
        p.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xc6));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::Button, base.lighter(115));
    } else {
        // From a single colour Qt works out the remaining roles itself, which suits light skins;
        // entry fields are then set to white and the selection to a darker tone of the skin.
        p = QPalette(base);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Highlight, base.darker(160));
    }
    // Fusion draws its controls from the palette, which native styles may partly ignore. create
    // returns null for a style that is not available, and the palette is then used with the
    // present style.
    if (QStyle* st = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(st);
    QApplication::setPalette(p);
    g_current = name;
}

void TF_Skin::btnOKClick()
{
    accountDb().exec(QStringLiteral("update jxc_skin set skin_name=:skin where a_name=:op"),
                     db::Params::of({{"skin", comSkin->currentText()}, {"op", curAdminName}}));
    accept();
}
