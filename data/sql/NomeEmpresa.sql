select RAZAO_SOCIAL NOME from ORVAN_FIS.EMPRESA WHERE Codigo_Empresa=:empresa
