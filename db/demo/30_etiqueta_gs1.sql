-- The demo plant's shipping label: a 4x6 inch ZPL template (203 dpi) such as a meat plant
-- prints on a box, with its data in GS1-128 barcodes: (01) GTIN-14, (3102) net weight,
-- (11) production and (17) use-by dates in the first; (10) lot and (21) box number in the
-- second (one barcode of all six would be too wide for 4 inches at a scannable bar width).
-- The record layout 1 stays the demo item's layout; an order item chooses this one with
-- id_layout_exp = 2. Needs 20_station.sql. Re-runnable.
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout,
                                  layout_etiqueta)
VALUES (2, 'CAIXA GS1 4x6',
$sql$select p.descricao produto, p.codigo_produto, emp.razao_social empresa,
       l.codigo_sif sif, l.numero_caixa,
       replace(to_char(l.peso, 'FM99990.000'), '.', ',') peso_liquido,
       replace(to_char(coalesce(l.tara_total, 0), 'FM99990.000'), '.', ',') tara,
       to_char(l.data_producao, 'DD/MM/YYYY') producao,
       to_char(l.data_validade, 'DD/MM/YYYY') validade,
       coalesce(to_char(pl.numero_lote, 'FM9999999990'), '0') lote,
       lpad((select min(e.codigo_ean) from norva_ven.produto_ean e
              where e.sequencial_produto = p.sequencial_produto), 14, '0') gtin,
       to_char(round(l.peso * 100), 'FM000000') peso_gs1,
       to_char(l.data_producao, 'YYMMDD') producao_gs1,
       to_char(l.data_validade, 'YYMMDD') validade_gs1
  from norva_pcp.lote_entrada l
  join norva_ven.produto p on p.sequencial_produto = l.sequencial_produto
  left join norva_pcp.parametro_lote pl on pl.id_parametro_lote = l.id_parametro_lote
  left join norva_pcp.tabela_pcp t on t.id_tabela_pcp = l.id_tabela_pcp
  left join norva_fis.empresa emp on emp.codigo_empresa = t.codigo_empresa
 where l.numero_caixa = :NUMERO_CAIXA$sql$,
        1, 1,
$zpl$^XA^CI28^PW812^LL1218^LH0,0
^FO16,16^GB780,1186,4^FS
^FO40,36^A0N,34,30^FD<<EMPRESA>>^FS
^FO40,80^A0N,26,24^FDSIF <<SIF>>  -  INSPECIONADO^FS
^FO16,120^GB780,0,3^FS
^FO40,140^A0N,54,46^FB732,2,4,L^FD<<PRODUTO>>^FS
^FO40,262^A0N,26,24^FDCODIGO <<CODIGO_PRODUTO>>^FS
^FO16,300^GB780,0,3^FS
^FO40,318^A0N,26,24^FDPESO LIQUIDO^FS
^FO40,352^A0N,96,80^FD<<PESO_LIQUIDO>> kg^FS
^FO520,318^A0N,26,24^FDTARA^FS
^FO520,352^A0N,48,40^FD<<TARA>> kg^FS
^FO16,466^GB780,0,3^FS
^FO40,484^A0N,26,24^FDPRODUCAO^FS
^FO40,516^A0N,44,40^FD<<PRODUCAO>>^FS
^FO420,484^A0N,26,24^FDVALIDADE^FS
^FO420,516^A0N,44,40^FD<<VALIDADE>>^FS
^FO16,580^GB780,0,3^FS
^FO40,598^A0N,26,24^FDLOTE^FS
^FO40,630^A0N,44,40^FD<<LOTE>>^FS
^FO420,598^A0N,26,24^FDCAIXA^FS
^FO420,630^A0N,44,40^FD<<NUMERO_CAIXA>>^FS
^FO16,700^GB780,56,56^FS
^FO40,712^A0N,34,30^FR^FDMANTER RESFRIADO DE 0 A 4 GRAUS^FS
^FO70,790^BY2^BCN,150,Y,N,N^FD>;>801<<GTIN>>3102<<PESO_GS1>>11<<PRODUCAO_GS1>>17<<VALIDADE_GS1>>^FS
^FO70,1010^BY2^BCN,120,Y,N,N^FD>;>810<<LOTE>>>821<<NUMERO_CAIXA>>^FS
^PQ1^XZ
$zpl$)
ON CONFLICT DO NOTHING;
