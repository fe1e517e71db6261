select TMP.selecionado
,TMP.id_especie_gado
,TMP.descricao_especie
,TMP.forma_pagamento
,TMP.descricao_forma_pgto
,NVL(valor_arroba_anterior ,TMP.valor_arroba ) valor_arroba
,TMP.preco_liberado
,substr( TMP.justificativa_liberacao ,1,100)  justificativa_liberacao
,TMP.data_liberacao
,TMP.usuario_liberacao
,TMP.valor_arroba_anterior
,TMP.DATA_COTA
,TMP.id_item_ordem_compra_gado
,TMP.id_ordem_compra_gado
,TMP.situacao
,SUBSTR(ORVAN_PEC.PKG_LIBERACAO_COTA.SITUACAO_LIBERACAO_OC(id_ordem_compra_gado),1,200)  DESCRICAO_SITUACAO
,(SELECT decode ( TMP.forma_pagamento , 'VI' , i.preco_avista , i.preco_aprazo )
from orvan_pec.cota_compra_gado C
,orvan_pec.item_cota_compra_gado i
where c.id_cota_compra_gado = i.id_cota_compra_gado
and c.data = TMP.DATA_COTA
and c.codigo_empresa = TMP.codigo_empresa
and i.Id_Especie_Gado = TMP.id_especie_gado
and i.uf = TMP.uf) VALOR_COTA
from (
select 0 selecionado
,e.descricao_especie
,e.id_especie_gado
,oc.codigo_empresa
,it.forma_pagamento
,decode( it.forma_pagamento , 'VI' , 'A Vista' , 'A Prazo' ) descricao_forma_pgto
,it.valor_arroba
,it.id_item_ordem_compra_gado
,it.id_ordem_compra_gado
,it.situacao
,ci.uf
,decode(p.COTA_ABATE_DATA_DIGITACAO , 0 , oc.data_abate , oc.data_compra ) DATA_COTA
,(select l.valor_arroba_liberado
from orvan_pec.liberacao_cota l
where l.id_ordem_compra_gado = it.id_ordem_compra_gado
and it.id_especie_gado     = l.id_especie_gado) preco_liberado
,(select l.valor_arroba_anterior
from orvan_pec.liberacao_cota l
where l.id_ordem_compra_gado = it.id_ordem_compra_gado
and it.id_especie_gado     = l.id_especie_gado) valor_arroba_anterior
,(select l.justificativa
from orvan_pec.liberacao_cota l
where l.id_ordem_compra_gado = it.id_ordem_compra_gado
and it.id_especie_gado     = l.id_especie_gado) justificativa_liberacao
,(select l.data
from orvan_pec.liberacao_cota l
where l.id_ordem_compra_gado = it.id_ordem_compra_gado
and it.id_especie_gado     = l.id_especie_gado) data_liberacao
,(select l.usuario
from orvan_pec.liberacao_cota l
where l.id_ordem_compra_gado = it.id_ordem_compra_gado
and it.id_especie_gado     = l.id_especie_gado) usuario_liberacao
from  orvan_pec.item_ordem_compra_gado it ,
orvan_pec.especie_gado e ,
orvan_pec.ordem_compra_gado oc ,
orvan_pec.parametros p ,
orvan_fin.cidade ci ,
orvan_pec.propriedade_rural pr ,
orvan_fin.cep
where it.id_especie_gado      = e.id_especie_gado
and oc.id_propriedade_rural = pr.id_propriedade_rural
and pr.cep                  = cep.cep (+)
and p.codigo_empresa        = oc.codigo_empresa
and cep.codigo_cidade       = ci.id_cidade (+)
and oc.id_ordem_compra_gado = it.id_ordem_compra_gado
and it.id_ordem_compra_gado = :id_ordem_compra_gado
) TMP
ORDER BY TMP.DESCRICAO_ESPECIE
