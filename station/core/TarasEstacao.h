#pragma once

#include "Registro.h"

#include <QString>
#include <vector>

namespace norva {

class TEstacao;

// The tares of the station (packaging, plastic packaging, reel and hook, industrial recipient
// and rods) and the standard weight the operator or the product record supplies instead of
// the scale.
class TTarasEstacao
{
public:
    explicit TTarasEstacao(TEstacao& estacao) : m_estacao(estacao) {}

    // Recomputes every tare component and the tare shown. A negative total warns and ends the
    // calling action silently, leaving the tare and the panel as they were.
    void Atualiza_Tara();

    void configuraRecipienteIndustrial(const QString& codigoProduto);
    void sugereRecipienteDoDia();
    void calculaTaraRecipiente();
    // Enter in the rods field.
    void edtVarasEnter();
    void B_TaraClick();

    // Which standard-weight mode the product offers: on product entry (true) or after a lot
    // change (false).
    void configuraPesoPadrao(bool entradaProduto);
    // Click on "Peso Padrão" or on "Peso Padrão Variável".
    void CheckBox5Click();
    void AtualizaPesoPadrao();
    void ndtPesoPadraoEnter();
    void ndtPesoPadraoExit();

    // The product's registered net weight; 0 without a row or on any error.
    double pesoLiquidoCadastro(const QString& codigoProduto) const;
    bool pesoFixoEmLoteSobra() const;

    // The tare query as last run, and the recipient list (Null when closed).
    const TRegistro& Q_Tara() const { return m_tara; }
    const std::vector<TRegistro>& Q_RecipienteIndustrial() const { return m_recipientes; }
    bool recipientesAbertos() const { return m_recipientesAbertos; }

private:
    // The tare components of the product in the product details, in kilograms.
    struct TComponentesTara
    {
        double externa = 0, taraEmbalagem = 0, agregada = 0, plasticaAgregada = 0;
        double usaPlastica = 0, tara = 0, carretilha = 0, gancheira = 0;
    };
    // Steps of Atualiza_Tara: the product's packaging row, its packaging tares, the reel and
    // hook of bone-in carcasses, then the state and the window.
    TRegistro consultaTaraProduto() const;
    static TComponentesTara taraEmbalagens(const TRegistro& consulta);
    void taraCarretilhaGancheira(TComponentesTara& c);
    void aplicaTara(const TComponentesTara& c, const TRegistro& consulta);

    bool usuarioPodePesoPadrao() const;
    void defineAutomaticaPadrao(bool miudosEIndustrializados);

    TEstacao& m_estacao;
    TRegistro m_tara;
    std::vector<TRegistro> m_recipientes;
    bool m_recipientesAbertos = false;
};

} // namespace norva
