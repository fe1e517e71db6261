-- Session-private tables, created on every connection as the server's global temporary tables:
-- what one session writes here no other session sees, and nothing of it reaches the database file
-- (the host's connection parameters, password included, pass through ORVAN_SESSION).

CREATE TEMP TABLE IF NOT EXISTS ORVAN__ORVAN_SESSION (
    NAME VARCHAR2(100) NOT NULL,
    C_VALUE VARCHAR2(4000),
    N_VALUE NUMBER
);

CREATE TEMP TABLE IF NOT EXISTS ORVAN_FIS__INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA NUMBER(5),
    DATA DATE NOT NULL,
    CHAVE NUMBER(10),
    ESPECIE VARCHAR2(30),
    DOCUMENTO VARCHAR2(30),
    DESCRICAO_ERRO VARCHAR2(4000) NOT NULL
);
