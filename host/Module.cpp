#include "Module.h"

#include "DataModuleLibrary.h"
#include "FormatSettings.h"
#include "GeraEtiquetaTesteira.h"
#include "Guarda.h"
#include "ImpressoraTexto.h"
#include "Modal.h"
#include "Norva.h"
#include "SessionSetup.h"
#include "TF_Erro.h"
#include "TF_ImpressaoEtiquetasMensagem.h"
#include "TF_MensagemPadrao.h"
#include "TF_PesquisaGlobal5.h"

#include <QApplication>
#include <QDialog>
#include <cstdio>

namespace norva {

namespace {

constexpr qint64 kClockToleranceMs = 3LL * 60 * 60 * 1000; // 0.125 day

void printReport(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

bool clocksTooFarApart(const QDateTime& server, const QDateTime& local)
{
    // Compared on wall-clock milliseconds: exact at the boundary, unlike day fractions.
    const qint64 diff = QDateTime(server.date(), server.time(), Qt::UTC)
                            .msecsTo(QDateTime(local.date(), local.time(), Qt::UTC));
    return diff > kClockToleranceMs || diff < -kClockToleranceMs;
}

Modulo& Modulo::instance()
{
    static Modulo modulo;
    return modulo;
}

void Modulo::load()
{
    if (m_dataModule)
        return;
    // Of the lookup windows only the grid one is used by the module: it alone is built.
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_Erro = new TF_Erro();
    m_dataModule = new TDataModule_Library();
    instalaMensagemPadrao();
    InstalaImpressoraTextoQPrinter();
}

void Modulo::DBSync(PGconn* handle)
{
    load();
    setExceptionHandler([](QObject* sender, const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
    });
    TDatabase& db = m_dataModule->database1();
    db.disconnect();
    db.adoptHandle(handle);
    const QString parametros = LeParametrosSessao();
    db.disconnect();
    db.setParamsText(parametros);
    db.adoptHandle(handle);
    m_dataModule->setActiveLanguage(languageFromParam(db.paramValue(QStringLiteral("LANGUAGE"))));
}

void Modulo::Ex_F_ImpressaoEtiquetasLogin(bool modal)
{
    std::unique_ptr<QDialog> login(loginWindowFactory ? loginWindowFactory() : nullptr);
    if (!modal) {
        if (login) {
            login->setAttribute(Qt::WA_DeleteOnClose);
            login.release()->show();
        }
        return;
    }
    if (clocksTooFarApart(DataServidor(), localClock())) {
        MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                   QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    if (login) {
        ExecutaModal(*login);
        return;
    }
    // Without a login window there is nothing to open: say what was adopted.
    (report ? report : printReport)(
        QStringLiteral("Sessão adotada: banco %1, usuário %2, empresa %3, idioma %4")
            .arg(RetornaCampo(QStringLiteral("dual"), QStringLiteral("current_database()"),
                              QStringLiteral("dummy"), QStringLiteral("X"))
                     .toString(),
                 RetornaUsuario(), floatToStr(RetornaEmpresa().toDouble()))
            .arg(m_dataModule->activeLanguage()));
}

void Modulo::LibExit()
{
    // No label job may outlive the module's objects it reports through.
    TGeraEtiquetaTesteira::AguardaTodos();
    // Clear each reference before freeing, so that a late caller finds nothing.
    desinstalaMensagemPadrao();
    setExceptionHandler({});
    TF_PesquisaGlobal5* pesquisa = F_PesquisaGlobal5;
    F_PesquisaGlobal5 = nullptr;
    delete pesquisa;
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    // The station's message window outlives the station; it goes with the module.
    LiberaF_ImpressaoEtiquetasMensagem();
    TDataModule_Library* dataModule = m_dataModule;
    m_dataModule = nullptr;
    delete dataModule;
}

} // namespace norva
