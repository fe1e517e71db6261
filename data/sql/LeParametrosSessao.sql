select * from orvan.orvan_session where name like '*BDE*%' order by n_value
