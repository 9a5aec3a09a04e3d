#pragma once
// The choice of a pending document's type where nothing else tells it (a header the repair
// of the company database made again from the document's lines): the three types the main
// window offers, on a touch form, before the document is first opened.
#include "common/AnsiLiteral.h"
#include "touch/KeyUse.h"
#include "touch/TMetroForm.h"

#include <cstdint>
#include <memory>
#include <string>

class TBevel;
class TButtonEx;
class TLabel;

namespace DocumentTypeWords {
inline constexpr const char *inventory = "Inventario o exposición"_ansi;
inline constexpr const char *entry = "Entrada de almacén o traspaso"_ansi;
inline constexpr const char *giftList = "Lista de regalos";
inline constexpr const char *cancel = "Cancelar";
}  // namespace DocumentTypeWords

// "Elija el tipo del documento 42: ..." for the document's number.
std::string documentTypeQuestionText(int64_t number);

class TTipoDocumento : public TMetroForm, public KeyUse
{
public:
    TTipoDocumento(QWidget *parentForm, int64_t number);
    // Esc gives up; a typed character means nothing here.
    bool usesKey(int vk) const override;

    TLabel *oTexto = nullptr;
    TButtonEx *oBtnInventario = nullptr;
    TButtonEx *oBtnEntrada = nullptr;
    TButtonEx *oBtnLista = nullptr;
    TButtonEx *oBtnCancel = nullptr;
    // "IN", "EN" or "LR" once a type was tapped; empty while none was. Shared, so that it
    // outlives the form, which goes as it closes.
    std::shared_ptr<std::string> cTipo = std::make_shared<std::string>();

private:
    void CreateForm(int64_t number);
    void choose(const std::string &type);
};

// Shows the choice and waits for it: "IN", "EN", "LR", or empty when the person gave up.
std::string CHOOSEDOCUMENTTYPE(QWidget *parent, int64_t number);
