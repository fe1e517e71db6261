-- Operator texts of orvan.pkg_erro.mensagem_erro. A row with OBJETO is chosen when that name
-- appears in the raw error text; otherwise the code's row without OBJETO.

INSERT INTO ORVAN__MENSAGEM_ERRO (ID_MENSAGEM_ERRO, CODIGO_ERRO, OBJETO, MENSAGEM) VALUES
    (1, 1, NULL, 'Registro já cadastrado: já existe um registro com esta chave.'),
    (2, 1, 'LOTE_ABATE_PRECO_LIBERADO', 'Esta linha de preço do lote já possui liberação. Exclua a liberação existente antes de liberar outro preço.'),
    (3, 54, NULL, 'O registro está em uso por outro usuário. Aguarde alguns instantes e tente novamente.'),
    (4, 1017, NULL, 'Usuário ou senha inválidos.'),
    (5, 1400, NULL, 'Um campo obrigatório não foi informado.'),
    (6, 1400, 'JUSTIFICATIVA', 'Informe a justificativa da liberação.'),
    (7, 1979, NULL, 'Senha de acesso ao sistema inválida. Verifique a configuração da biblioteca.'),
    (8, 2290, NULL, 'Valor não permitido para um dos campos.'),
    (9, 2291, NULL, 'Registro relacionado não encontrado: verifique os códigos informados.'),
    (10, 2292, NULL, 'O registro não pode ser excluído: existem outros registros que dependem dele.'),
    (11, 3114, NULL, 'Sem conexão com o banco de dados.'),
    (12, 12899, NULL, 'Texto maior que o permitido para o campo.');

UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = 12 WHERE SEQUENCE_NAME = 'ORVAN.SQ_MENSAGEM_ERRO';
