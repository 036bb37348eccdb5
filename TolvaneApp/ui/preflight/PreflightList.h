#pragma once

#include "recorder/PreflightFinding.h"
#include "ui/preflight/PreflightRows.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tolvane {

/**
    The checks before a take at a glance (PreflightRows says which rows): a column, 8 pixels
    between rows, each row a symbol in a 14-pixel column beside its title and, when there is any,
    its advice in the smaller dimmed style; long texts wrap to the width the host gives. The host
    passes the model's findings whenever they change; the list calls nothing. GUI thread only.
*/
class PreflightList : public QWidget {
public:
    explicit PreflightList(QWidget* parent = nullptr);

    void setFindings(std::vector<PreflightFinding> findings);
    const std::vector<PreflightFinding>& findings() const { return findings_; }
    const PreflightRows& rows() const { return rows_; }

private:
    void rebuild();

    std::vector<PreflightFinding> findings_;
    PreflightRows rows_;
    QVBoxLayout* column_;
};

} // namespace tolvane
