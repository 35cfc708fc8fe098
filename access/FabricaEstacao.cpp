/*
 * Holds one replaceable factory for the window opened after the login, with a plain captioned
 * dialog as the default.
 */
#include "FabricaEstacao.h"

#include <QDialog>

namespace norva {

namespace {

QDialog* estacaoProvisoria(TSessaoEstacao&, QWidget* dono)
{
    auto* janela = new QDialog(dono);
    janela->setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    janela->setWindowTitle(QStringLiteral("Saída da Produção"));
    janela->resize(1035, 700);
    return janela;
}

TFabricaEstacao& fabricaAtual()
{
    static TFabricaEstacao fabrica = estacaoProvisoria;
    return fabrica;
}

} // namespace

TFabricaEstacao setFabricaEstacao(TFabricaEstacao fabrica)
{
    TFabricaEstacao anterior = std::move(fabricaAtual());
    fabricaAtual() = fabrica ? std::move(fabrica) : TFabricaEstacao(estacaoProvisoria);
    return anterior;
}

QDialog* CriaEstacao(TSessaoEstacao& sessao, QWidget* dono)
{
    return fabricaAtual()(sessao, dono);
}

} // namespace norva
