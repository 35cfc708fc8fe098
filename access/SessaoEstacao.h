#pragma once

#include "ListaBalancas.h"
#include "ParametrizacaoPeriferico.h"
#include "TQueryModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace norva {

// What the login confirmed and chose for the working session, read by the station window:
// the lines and processes the user may work on with one current row each (the login's and
// the station's selectors move the same rows), the terminal's peripherals, the user's
// reversal rights and production place. Owned by the login window, which outlives the
// station.
class TSessaoEstacao : public QObject
{
    Q_OBJECT

public:
    explicit TSessaoEstacao(QObject* parent = nullptr);

    TParametrizacaoPeriferico parametroPeriferico;
    bool UsandoLocalProducao = false;
    int ID_Local_Producao = -1;
    bool conectou = false;
    QString current_user;
    QString arquivo_balanca;
    qint64 codigo_user = 0;
    QString v_origem;
    QString portaImpressora;
    // The workstation's scale devices, owned by the session so that they outlive the station.
    TListaBalancas listaBalancas;

    TQueryModel& Q_Linha() { return m_linhas; }
    TQueryModel& Q_Processo() { return m_processos; }
    TQueryModel& Q_DireitosUsuarioEstorno() { return m_direitosEstorno; }

    // Current rows; -1 when the list is empty.
    int linhaAtual() const { return m_linhaAtual; }
    int processoAtual() const { return m_processoAtual; }
    // Moves to the row: the process type, the production-by-place test and the processes
    // follow the line. Out-of-range rows are ignored.
    void setLinhaAtual(int linha);
    void setProcessoAtual(int linha);
    // A column of the current row; Null without one.
    QVariant linha(const QString& campo) const;
    QVariant processo(const QString& campo) const;
    bool possuiEtapas() const;
    int empresaLinha() const;

    // Everything the login reads when it is shown: rights, lines, the preselected line,
    // the terminal's peripherals and the weight file.
    void abre();
    // The company of the current line works with production places. False on any error.
    bool producaoPorLocal() const;
    // The first production place of the session user; false (and -1) when none, false
    // without a change on a database error.
    bool localizaLocalProducao();
    void gravaPortaImpressora(const QString& porta);
    void abreDireitosEstorno();
    // The line has an order that is not closed with an open time record in A or S.
    bool possuiOrdemAtiva() const;

signals:
    void linhaAlterada();
    void processoAlterado();

private:
    void carregaDireitos();
    void abreLinhas();
    void preselecionaLinha();
    void aplicaLinha();
    void reabreProcessos();

    TQueryModel m_linhas;
    TQueryModel m_processos;
    TQueryModel m_direitosEstorno;
    int m_linhaAtual = -1;
    int m_processoAtual = -1;
};

} // namespace norva
