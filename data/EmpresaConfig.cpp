// The configuration record: its refresh with the named pictures, its forms, and the
// listing heading.
#include "data/Empresas.h"

#include "common/CallByName.h"
#include "common/TextProcs.h"
#include "data/EmpresaWords.h"
#include "data/SQLDataset.h"

#include <algorithm>

namespace {

// Pairs a value name with the configuration column that holds its picture.
struct PictureColumn
{
    const char *name;
    const char *column;
};

// Each entry yields two pictures in buildPictures: the plain one under the value name, and the
// zero one under zeroNamePrefix plus the name.
const PictureColumn valuePictures[] = {
    {"importe", "PictureImporte"},
    {"cantidad", "PictureCantidad"},
    {"precio", "PicturePrecio"},
    {"stock", "PictureStock"},
};
// The values that also get edit pictures for totals.
const PictureColumn totalPictures[] = {
    {"cantidad", "PictureCantidad"},
    {"stock", "PictureStock"},
    {"importe", "PictureImporte"},
};

// Each table entry is a two-element List, {name, picture}, and the whole table goes to setPictures
// as one argument.
void addPicture(List &table, const std::string &name, const std::string &picture)
{
    table.push_back(Value(List{name, picture}));
}

// Compares the first element exactly. Names added later come lowercased, so they match the
// lowercase names used here.
bool hasName(const List &table, const std::string &name)
{
    return std::any_of(table.begin(), table.end(), [&](const Value &pair) { return pair.at(0).text() == name; });
}

// The characters after the picture's last decimal point.
size_t decimalsOf(const std::string &picture)
{
    size_t point = picture.rfind('.');
    // For example, "999.99" has its point at 3 in a size of 6, which gives 2. A picture without a
    // point gives 0.
    return point == std::string::npos ? 0 : picture.size() - point - 1;
}

}  // namespace

// The order matters: the value pictures and codart come first, so hasName at 127 skips their own
// columns when the column loop meets them (PictureImporte lowercases to "importe").
List TEmpresa::buildPictures(const TSQLTable &config)
{
    using namespace EmpresaWords;
    List table;
    auto pictureOf = [&](const char *column) { return RTRIM(config.FieldGet(column).text()); };

    for (const auto &value : valuePictures) {
        addPicture(table, value.name, picturePrefix + pictureOf(value.column));
        addPicture(table, std::string(zeroNamePrefix) + value.name, zeroPicturePrefix + pictureOf(value.column));
    }
    // A missing or negative LenCodArt becomes 0 and an empty code picture. A value of 6 gives six
    // codePictureCharacter.
    const int codeLength = std::max(0, int(config.FieldGet("LenCodArt").number()));
    addPicture(table, "codart", std::string(size_t(codeLength), codePictureCharacter));
    for (const auto &total : totalPictures) {
        const size_t decimals = decimalsOf(pictureOf(total.column));
        // The decimal count comes from the value's own picture. A PictureCantidad of "999.999"
        // gives "." plus three placeholders after editPicture. With no decimals, nothing is
        // appended.
        const std::string decimalPart = decimals ? "." + std::string(decimals, decimalPlaceholder) : std::string();
        addPicture(table, std::string(totalNamePrefix) + total.name, editPicture + decimalPart);
        addPicture(table, std::string(zeroNamePrefix) + totalNamePrefix + total.name, zeroEditPicture + decimalPart);
    }
    for (const auto &column : config.AFields()) {
        const std::string lower = LOWER(column);
        if (lower.rfind("picture", 0) != 0)
            continue;
        // "PictureFoo" lowercases to "picturefoo", and substr(7) leaves "foo". A column named just
        // "Picture" leaves an empty name and is skipped.
        const std::string name = lower.substr(7);
        if (name.empty() || hasName(table, name))
            continue;
        const std::string picture = RTRIM(config.FieldGet(column).text());
        addPicture(table, name, picturePrefix + picture);
        addPicture(table, zeroNamePrefix + name, zeroPicturePrefix + picture);
    }
    return table;
}

// Does nothing unless the company is open with a configuration table. GoTop puts FieldGet on the
// first record before the pictures are built.
void TEmpresa::Refresh()
{
    if (!lOpen || !oConfig)
        return;
    oConfig->Refresh();
    oConfig->GoTop();
    if (oConfig->RecCount() > 0 && FUNCEXISTS(EmpresaNames::setPictures))
        FUNCEXECUTE(EmpresaNames::setPictures, {Value(buildPictures(*oConfig))});
    if (oIva) {
        oIva->Refresh();
        oIva->GoTop();
    }
    Permisos();
}

// A form counts as present when the program defines a function named "T" or "X" followed by the
// form name.
bool companyFormExists(const char *formName)
{
    const std::string name = formName;
    return FUNCEXISTS("T" + name) || FUNCEXISTS("X" + name);
}

std::shared_ptr<CompanyForm> makeCompanyForm(const char *formName)
{
    if (!companyFormExists(formName))
        return nullptr;
    // Executes the bare form name, not the prefixed one. The result is null when that call gives
    // no object or not a CompanyForm.
    const Value form = FUNCEXECUTETX(formName);
    return form.isObject() ? std::dynamic_pointer_cast<CompanyForm>(form.object()) : nullptr;
}

// Shows a configuration form when the program has it and the user may: loaded, shown
// modally, saved when it ends with OK; then the company takes up the record again.
bool TEmpresa::showForm(const char *formName, const char *permission)
{
    if (!companyFormExists(formName) || !Acceder(permission, {}, true))
        return false;
    auto form = makeCompanyForm(formName);
    if (!form)
        return false;
    form->Cargar();
    const bool accepted = form->ShowModal();
    if (accepted)
        form->Guardar();
    // Runs on cancel as well as on OK.
    Refresh();
    return accepted;
}

bool TEmpresa::Config()
{
    return showForm(EmpresaNames::configForm, EmpresaWords::configPermission);
}

bool TEmpresa::ConfigLocal()
{
    return showForm(EmpresaNames::localConfigForm, EmpresaWords::localConfigPermission);
}

// The default font stays when there is no configuration record or Fuente is blank. A heading is
// set only when the trimmed ImpTitulo equals yesLetter, and a blank Titulo then falls back to
// cNombre.
ListingHeader TEmpresa::LstCabecera() const
{
    ListingHeader header;
    header.font = EmpresaWords::defaultListingFont;
    if (!oConfig || oConfig->RecCount() == 0)
        return header;
    const std::string font = ALLTRIM(oConfig->FieldGet("Fuente").text());
    if (!font.empty())
        header.font = font;
    if (ALLTRIM(oConfig->FieldGet("ImpTitulo").text()) == EmpresaWords::yesLetter) {
        header.heading = ALLTRIM(oConfig->FieldGet("Titulo").text());
        if (header.heading.empty())
            header.heading = cNombre;
    }
    header.printDate = ALLTRIM(oConfig->FieldGet("ImpFecha").text()) == EmpresaWords::yesLetter;
    return header;
}
