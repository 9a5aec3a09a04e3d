/*
 * Checks that, once installQtSpanishTranslations succeeds, the standard message-box buttons show
 * Spanish texts.
 */
#include "kit/QtTranslations.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsSpeakSpanish)
{
    ASSERT_TRUE(installQtSpanishTranslations());
    QMessageBox box(QMessageBox::Question, "Pregunta", "¿Seguro?", QMessageBox::Yes | QMessageBox::No |
                                                                      QMessageBox::Cancel);
    // Mnemonic ampersands are removed so only the words are compared.
    const auto text = [&](QMessageBox::StandardButton which) { return box.button(which)->text().remove('&'); };
    EXPECT_EQ(text(QMessageBox::Yes), QString::fromUtf8("Sí"));
    EXPECT_EQ(text(QMessageBox::No), "No");
    EXPECT_EQ(text(QMessageBox::Cancel), "Cancelar");
}
