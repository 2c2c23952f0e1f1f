#pragma once
// The small box that says what is going on while a picture is being printed.

#include <QDialog>

class QLabel;

class TformStatus : public QDialog {
    Q_OBJECT
public:
    explicit TformStatus(QWidget* parent = nullptr);

    QLabel* lStatus = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TformStatus* formStatus;
