// The guard of every test program's main(): a modal window that nobody answers fails the test
// that opened it, naming the window, and is closed, instead of keeping the test waiting until
// CTest kills it. The trials run in a child of this program with a short guard.
#include "forms/TForm.h"
#include "tests/support/HangGuard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class TVentanaSinRespuesta : public TForm
{
};

}  // namespace

// Run only by the test below, each in its own child: a window that nobody answers.
TEST(ModalWindowGuardTrial, DISABLED_AModalForm)
{
    QPointer<TForm> form = new TVentanaSinRespuesta;
    form->nClientWidth = 200;
    form->nClientHeight = 100;
    form->setCaption("Elija un color");
    form->ShowModal();
    if (form)
        form->deleteLater();
}

TEST(ModalWindowGuardTrial, DISABLED_AMessageBox)
{
    QMessageBox box(QMessageBox::Question, "Pregunta", "¿Seguro?", QMessageBox::Yes | QMessageBox::No);
    box.exec();
}

TEST(ModalWindowGuard, AModalWindowNobodyAnswersFailsTheTestNamingIt)
{
    const struct
    {
        const char *trial;
        const char *named;
    } cases[] = {
        {"AModalForm", "A modal window nobody answered: (anonymous namespace)::TVentanaSinRespuesta titled \"Elija un color\""},
        {"AMessageBox", "A modal window nobody answered: QMessageBox titled \"Pregunta\""},
    };
    for (const auto &c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MURVEX_MODAL_GUARD_MS", "200");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", QString("--gtest_filter=ModalWindowGuardTrial.DISABLED_") + c.trial});
        ASSERT_TRUE(child.waitForFinished(hangGuardMs)) << c.trial << ": the trial hung";
        const QString said = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.trial;
        EXPECT_NE(child.exitCode(), 0) << c.trial << " passed:\n" << said.toStdString();
        EXPECT_TRUE(said.contains(c.named)) << said.toStdString();
        EXPECT_TRUE(said.contains("[  FAILED  ] ModalWindowGuardTrial.DISABLED_" + QString(c.trial)))
            << said.toStdString();
    }
}
