/*
 * Shows six prices of one goods and hands the chosen one back to the line dialog. The caller sets
 * passFlag before showing this dialog and clears it afterwards; opener() turns it into the dialog
 * that FormActivate reads the goods number from and btnSpsjClick writes to. A button and a double
 * click on a price box both end there.
 */
#include "sales/spxs_price.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/forms.h"
#include "sales/spxs_sele.h"
#include "sales/xsth_dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Price::TF_Price(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("商品售价选择"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    gsn = addValueLabel(g, QStringLiteral("商品编号："), 0);
    gname = addValueLabel(g, QStringLiteral("商品名称："), 1);
    // The index i ties caption, box, button and the field of the select in FormActivate together,
    // so the order must stay the same in all of them.
    const QStringList captions{QStringLiteral("0.预设售价："),   QStringLiteral("1.一级批发价："),
                               QStringLiteral("2.二级批发价："), QStringLiteral("3.三级批发价："),
                               QStringLiteral("4.四级批发价："), QStringLiteral("5.五级批发价：")};
    for (int i = 0; i < 6; ++i) {
        g->addWidget(new QLabel(captions[i]), i + 2, 0);
        prices[i] = new CurrencyEdit;
        prices[i]->setObjectName(i ? QStringLiteral("tspsj%1").arg(i) : QStringLiteral("tspsj"));
        prices[i]->setReadOnly(true);
        prices[i]->installEventFilter(this);
        g->addWidget(prices[i], i + 2, 1);
        choose[i] = new QPushButton(QStringLiteral("选择"));
        choose[i]->setObjectName(i ? QStringLiteral("btnSpsj%1").arg(i) : QStringLiteral("btnSpsj"));
        g->addWidget(choose[i], i + 2, 2);
        connect(choose[i], &QPushButton::clicked, this, [this, i] { btnSpsjClick(i); });
    }
    v->addLayout(g);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    b->addWidget(btnExit);
    v->addLayout(b);
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

TF_Spxs_Sele* TF_Price::opener() const
{
    if (passFlag == QLatin1String("spxs"))
        return Forms::get<TF_Spxs_Sele>();
    return Forms::get<TF_Xsth_Sele>();
}

void TF_Price::FormActivate()
{
    TF_Spxs_Sele* o = opener();
    gsn->setText(o->gsn->text());
    gname->setText(o->gname->text());
    const db::Result r = accountDb().query(
        QStringLiteral("select g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5 from jxc_goods where g_sn=:g"),
        db::Params::of({{"g", gsn->text()}}));
    // Goods not found show 0 in each box, not the prices left from the goods shown before.
    for (int i = 0; i < 6; ++i) {
        setMoneyEdit(prices[i]);
        prices[i]->setValue(r.rows.isEmpty() ? 0 : r.rows[0][i].toDouble());
    }
}

void TF_Price::btnSpsjClick(int i)
{
    // A changed value fires the line dialog's valueChanged, which works out its total anew before
    // this dialog closes.
    opener()->tgpjjj->setValue(prices[i]->value());
    accept();
}

bool TF_Price::eventFilter(QObject* o, QEvent* e)
{
    // The boxes are watched from here because a double click goes to the box, not to the dialog.
    if (e->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 6; ++i)
            if (o == prices[i]) {
                btnSpsjClick(i);
                return true;
            }
    return QDialog::eventFilter(o, e);
}
