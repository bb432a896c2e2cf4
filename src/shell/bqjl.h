#pragma once
#include <QDialog>

class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;

// 便签记录: the workstation's note pad, rich text kept in note.rtf of the
// program folder (Qt's rich text, HTML inside).
class TF_Bqjl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bqjl(QWidget* parent = nullptr);

    QTextEdit* bqNote;
    QLineEdit* tword;
    QFontComboBox* comFont;
    QSpinBox* sSize;

    static QString noteFile();

public slots:
    void FormActivate();
    void FormClose();
    void btnBClick();
    void btnIClick();
    void btnUClick();
    void btnColorClick();
    void btnTimeClick();
    void btnFindClick();

protected:
    void done(int r) override;

private:
    void showCaretFont();
};
