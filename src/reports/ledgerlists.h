#pragma once
#include "coreui/statframe.h"

// The lists of stock-ledger lines on the list frame: receipt and issue
// statistics, return statistics and the reconciliation statements.

class TF_Rktj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Rktj(QWidget* parent = nullptr);
    static StatDesc desc();
};

// issue statistics
class TF_Cktj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Cktj(QWidget* parent = nullptr);
    static StatDesc desc();
};

// returns on the receiving side
class TF_Rkthtj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Rkthtj(QWidget* parent = nullptr);
    static StatDesc desc();
};

// returns on the issuing side
class TF_Cktktj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Cktktj(QWidget* parent = nullptr);
    static StatDesc desc();
};

// receiving statement
class TF_Shdzd : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Shdzd(QWidget* parent = nullptr);
    static StatDesc desc();
};

// shipping statement
class TF_Fhdzd : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Fhdzd(QWidget* parent = nullptr);
    static StatDesc desc();
};
