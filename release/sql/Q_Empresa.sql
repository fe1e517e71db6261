select * from(
select e.codigo_empresa,
'(' || e.codigo_empresa || ') ' || e.razao_social empresa
from orvan_fis.empresa e
where ORVAN.PERMISSAO_EMPRESA( e.codigo_empresa) = 1
)order by codigo_empresa
