/*
 * Checks how the scale settings of a workstation are put together from three tables and how a new
 * port name is written back. SetUp stores a scale model and a workstation row, and insereItens
 * adds two item rows under that workstation for the tests that need them. The load functions merge
 * the rows into one TParametrizacaoPeriferico, where an item's own value wins over the
 * workstation's. The stored values are uneven in case, length and fractions, so the rules that
 * reshape them show in the result.
 */
#include "Exceptions.h"
#include "ParametrizacaoPeriferico.h"
#include "Rotinas.h"
#include "TestDatabase.h"

using namespace norva;
using norva::test::DbTest;

namespace {

class ParametrizacaoTest : public DbTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base one for the test runner, so the base fixture has to be
        // set up from here, before scratch is used.
        DbTest::SetUp();
        scratch->exec(QStringLiteral("INSERT INTO norva_pcp.balanca (id_balanca, "
                                     "nome_modelo_balanca, rotina, forma_envio_peso,"
                                     " posicao_inicio_seq_pesagem, tamanho_seq_pesagem) VALUES (1, "
                                     "' toledo ', 't', 1, 4, 5)"));
        // No item row goes in here, because an item marked padrao would change what the default
        // load returns and the workstation row could not be tested alone.
        scratch->exec(QStringLiteral(
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
            "estacao,"
            " balanca, porta, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,"
            " caracter_estab, caracter_zerada, sleep, utiliza_estabilizacao_balanca,"
            " utiliza_estabilizacao_balancao, variacao_verificacao_peso, inicio_string, fim_string,"
            " porta_leitor, paridade_leitor, controle_fluxo_leitor, usa_spool_impressao_etiqueta,"
            " porta_impressora_1, equip_clas_bits_parada)"
            " VALUES (10, 1, 'BALANCA01', 'generica', 'com1', 9600, 8, 1.5, 'ímpar', NULL,"
            " 'SX', 'Z', 150, 0, 0, 2.7, 2, 3, 'ttyusb1', '', 'software', 1, "
            "'tcp://10.0.0.9:9100', 1.6)"));
    }

    void insereItens()
    {
        // Item 100 is the default one (padrao 1) and leaves porta and bits_segundos null to force
        // the fallback; item 101 has its own port, speed and address but a null paridade.
        scratch->exec(QStringLiteral(
            "INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
            " id_parametro_balanca, padrao, porta, bits_segundos, paridade, comunicacao,"
            " detectar_porta_serial, tamanho_buffer, protocolo_captura_peso, ip, ip_porta)"
            " VALUES (100, 10, 1, NULL, NULL, 'par', 'S', 1, NULL, 2, NULL, NULL),"
            "        (101, 10, 0, 'com3', 19200, NULL, 'I', 0, 25, 1, '127.0.0.1', 50000)"));
        // Item 101 alone points at the scale model, so its model name and weighing positions can
        // differ from the workstation's 'generica'.
        scratch->exec(QStringLiteral("UPDATE norva_pcp.parametro_balanca_item SET id_balanca = 1 "
                                     "WHERE id_parametro_balanca_item = 101"));
    }
};

TEST_F(ParametrizacaoTest, NoRowLeavesTheResetValues)
{
    const TParametrizacaoPeriferico p =
        carregaParametrosPerifericoPadrao(1, QStringLiteral("OUTRA"));
    // A missing row is reported by this flag, not by an exception. Both stabilisation flags then
    // read 1, where the stored row has 0, so the two sources can be told apart.
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_TRUE(p.PortaComunicacao.isEmpty());
    EXPECT_EQ(p.BitsSegundos, 0);
    EXPECT_EQ(p.Paridade, ppNenhum);
    EXPECT_EQ(p.ControleFluxo, cfNenhum);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 0);
    // Another company's row is not this workstation's.
    EXPECT_FALSE(carregaParametrosPerifericoPadrao(2, QStringLiteral("BALANCA01")).Parametrizado);
}

TEST_F(ParametrizacaoTest, WorkstationRowAloneWithItsRules)
{
    const TParametrizacaoPeriferico p =
        carregaParametrosPerifericoPadrao(1, QStringLiteral("BALANCA01"));
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.Balanca, QStringLiteral("GENERICA"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));
    EXPECT_EQ(p.BitsSegundos, 9600);
    EXPECT_EQ(p.BitsDados, 8);
    EXPECT_DOUBLE_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, ppImpar);
    EXPECT_EQ(p.ControleFluxo, cfNenhum);
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
    EXPECT_EQ(p.CaracterOsc, QStringLiteral("Z"));
    EXPECT_EQ(p.TempoEspera, 150);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
    // The fraction is lost: 2.7 comes back as 3, and the 1.6 in equip_clas_bits_parada as 2, while
    // bits_parada keeps its 1.5. In the same way 'SX' is cut to its first character.
    EXPECT_DOUBLE_EQ(p.VariacaoVerificacaoPeso, 3);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.CaracterFim, 3);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("TTYUSB1"));
    EXPECT_EQ(p.ParidadeLeitor, ppEspaco);
    EXPECT_EQ(p.ControleFluxoLeitor, cfSoftware);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.portaImpressora1, QStringLiteral("tcp://10.0.0.9:9100"));
    EXPECT_DOUBLE_EQ(p.EquipClasBitsParada, 2);
    EXPECT_EQ(p.TamanhoBuffer, 0);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 10);
}

TEST_F(ParametrizacaoTest, ItemOverridesItsWorkstation)
{
    insereItens();
    const TParametrizacaoPeriferico padrao =
        carregaParametrosPerifericoPadrao(1, QStringLiteral("BALANCA01"));
    ASSERT_TRUE(padrao.Parametrizado);
    EXPECT_EQ(padrao.id_parametro_balanca_item.toDouble(), 100);
    // Empty item columns fall back to the workstation's.
    EXPECT_EQ(padrao.PortaComunicacao, QStringLiteral("COM1"));
    EXPECT_EQ(padrao.BitsSegundos, 9600);
    EXPECT_EQ(padrao.Paridade, ppPar);
    EXPECT_EQ(padrao.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(padrao.detectar_porta_serial, 1);
    EXPECT_EQ(padrao.protocoloCapturaPeso, 2);
    EXPECT_EQ(padrao.protocoloBalancaPrix, 2);

    const TParametrizacaoPeriferico item =
        carregaParametrosPeriferico(1, QStringLiteral("BALANCA01"), 101);
    ASSERT_TRUE(item.Parametrizado);
    EXPECT_EQ(item.PortaComunicacao, QStringLiteral("COM3"));
    EXPECT_EQ(item.BitsSegundos, 19200);
    // The parity of item 101 is null, so the workstation's 'ímpar' shows through; item 100 had its
    // own 'par'.
    EXPECT_EQ(item.Paridade, ppImpar);
    // Upper-cased but with its blanks kept, so code that compares model names has to trim this
    // text first.
    EXPECT_EQ(item.Balanca, QStringLiteral(" TOLEDO "));
    EXPECT_EQ(item.TipoRotinaBalanca, QStringLiteral("T"));
    EXPECT_EQ(item.FormaEnvioPeso, 1);
    EXPECT_EQ(item.PosicaoInicioIndicadorPesagem, 4);
    EXPECT_EQ(item.TamanhoIndicadorPesagem, 5);
    EXPECT_EQ(item.TamanhoBuffer, 25);
    EXPECT_EQ(item.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(item.balancaIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(item.balancaIpPorta, 50000);
    // Workstation-only columns stay the workstation's.
    EXPECT_EQ(item.PortaComunicacaoLeitor, QStringLiteral("TTYUSB1"));

    EXPECT_FALSE(carregaParametrosPeriferico(1, QStringLiteral("BALANCA01"), 999).Parametrizado);
}

TEST_F(ParametrizacaoTest, TextMappings)
{
    EXPECT_EQ(paridadeDoTexto(QStringLiteral("nenhum")), ppNenhum);
    EXPECT_EQ(paridadeDoTexto(QStringLiteral("Par")), ppPar);
    EXPECT_EQ(paridadeDoTexto(QStringLiteral("ímpar")), ppImpar);
    // The accent matters: without it the word is not recognised, and such text falls to ppEspaco,
    // as empty text does, not to ppNenhum.
    EXPECT_EQ(paridadeDoTexto(QStringLiteral("impar")), ppEspaco);
    EXPECT_EQ(paridadeDoTexto(QStringLiteral("marca")), ppMarca);
    EXPECT_EQ(paridadeDoTexto(QString()), ppEspaco);
    EXPECT_EQ(controleFluxoDoTexto(QStringLiteral("hardware"), cfNenhum), cfHardware);
    // The second argument is the result for a word that is not recognised, as "xon" here.
    EXPECT_EQ(controleFluxoDoTexto(QStringLiteral("xon"), cfSoftware), cfSoftware);
}

TEST_F(ParametrizacaoTest, PortStoredThroughThePackage)
{
    insereItens();
    TParametrizacaoPeriferico p = carregaParametrosPerifericoPadrao(1, QStringLiteral("BALANCA01"));
    // Writes to the row named by id_parametro_balanca_item, 100 here. The name is stored as given
    // and upper-cased on loading: ttyS2 in the table, TTYS2 in the struct.
    gravaPortaBalanca(p, QStringLiteral("ttyS2"));
    EXPECT_EQ(carregaParametrosPerifericoPadrao(1, QStringLiteral("BALANCA01")).PortaComunicacao,
              QStringLiteral("TTYS2"));
    // A blank name stores nothing.
    gravaPortaBalanca(p, QStringLiteral("  "));
    EXPECT_EQ(scratch
                  ->scalar(QStringLiteral("SELECT porta FROM norva_pcp.parametro_balanca_item"
                                          " WHERE id_parametro_balanca_item = 100"))
                  .toString(),
              QStringLiteral("ttyS2"));
    // An item that does not exist is an error, not a silent no-op.
    p.id_parametro_balanca_item = 555.0;
    EXPECT_THROW(gravaPortaBalanca(p, QStringLiteral("ttyS4")), EDatabaseError);
}

} // namespace
