SELECT nvl((SELECT COUNT(DISTINCT forma_pagamento)
FROM orvan_pec.forma_pagamento_ordem_compra
WHERE id_ordem_compra_gado = :id_ordem_compra_gado
AND forma_pagamento = 'VI'),0) AVISTA
,nvl((SELECT COUNT(DISTINCT forma_pagamento)
FROM orvan_pec.forma_pagamento_ordem_compra
WHERE id_ordem_compra_gado = :id_ordem_compra_gado
AND forma_pagamento = 'PR'),0) APRAZO
FROM DUAL
