delete orvan.orvan_session where name like '*BDE*%'
