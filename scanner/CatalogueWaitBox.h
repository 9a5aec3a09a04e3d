#pragma once
// The wait window of the catalogue download in the scanner program: the touch box with only
// a cancel button. The download finds it by name (CatalogueUpdate::WaitWindowFunction),
// polls IsOpen once per row and stops when the user has cancelled; it closes the box at
// the end. The requests of the download wait in the same box (WaitBoxHold).
#include "serverlink/CatalogueUpdate.h"
#include "scanner/WaitBoxHold.h"

#include <memory>
#include <string>

class CatalogueWaitBox : public CatalogueWaitWindow
{
public:
    explicit CatalogueWaitBox(const std::string &text);
    ~CatalogueWaitBox() override;

    bool IsOpen() const override;
    void Close() override;
    TMetroMsg *box() const;
    // A download is replacing the catalogue now (its box is open): until it ends, the
    // catalogue lacks articles it will have.
    static bool downloadUnderWay();

private:
    std::unique_ptr<WaitBoxHold> m_hold;
};

// Registers CatalogueUpdate::WaitWindowFunction: called with the window's text, it opens a
// CatalogueWaitBox and answers it as an object value.
void registerCatalogueWaitBox();
