begin
update orvan_pec.item_ordem_compra_gado i
set i.SITUACAO     = :situacao
where i.id_ordem_compra_gado = :id_ordem_compra_gado;
end;
