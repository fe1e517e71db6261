select ORVAN.PKG_ORVAN.Get_Empresa EMPRESA from dual
