-- The demo database that scripts/run opens: a small shop with customers, products, orders
-- and their lines, a view over them and an index.
PRAGMA foreign_keys = ON;
BEGIN;
CREATE TABLE customers (
  customer_id INTEGER PRIMARY KEY,
  name        TEXT NOT NULL,
  city        TEXT,
  email       TEXT UNIQUE
);
CREATE TABLE products (
  product_id INTEGER PRIMARY KEY,
  name       TEXT NOT NULL,
  price      NUMERIC(10,2) NOT NULL CHECK (price >= 0),
  in_stock   INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE orders (
  order_id    INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(customer_id),
  ordered_at  TEXT NOT NULL,
  note        TEXT
);
CREATE TABLE order_lines (
  order_id   INTEGER NOT NULL REFERENCES orders(order_id),
  line_no    INTEGER NOT NULL,
  product_id INTEGER NOT NULL REFERENCES products(product_id),
  quantity   INTEGER NOT NULL CHECK (quantity > 0),
  PRIMARY KEY (order_id, line_no)
);
CREATE INDEX ix_orders_customer ON orders(customer_id);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO customers (customer_id, name, city, email)
SELECT i,
       'Customer ' || i,
       CASE i % 5 WHEN 0 THEN 'Lisbon' WHEN 1 THEN 'Oslo' WHEN 2 THEN 'Kraków'
                  WHEN 3 THEN 'Montréal' ELSE 'Osaka' END,
       'customer' || i || '@example.org'
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO products (product_id, name, price, in_stock)
SELECT i, 'Product ' || i, ROUND(1.5 + (i * 7 % 97) * 1.25, 2), (i * 13) % 50 FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO orders (order_id, customer_id, ordered_at, note)
SELECT i, 1 + (i * 17) % 60, date('2026-01-01', '+' || (i % 300) || ' days'),
       CASE WHEN i % 9 = 0 THEN 'gift wrap' END
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
INSERT INTO order_lines (order_id, line_no, product_id, quantity)
SELECT 1 + (i - 1) / 2, 1 + (i - 1) % 2, 1 + (i * 11) % 40, 1 + i % 4 FROM n;

CREATE VIEW order_totals AS
SELECT o.order_id, c.name AS customer, o.ordered_at,
       SUM(l.quantity * p.price) AS total
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
JOIN order_lines l ON l.order_id = o.order_id
JOIN products p ON p.product_id = l.product_id
GROUP BY o.order_id, c.name, o.ordered_at;
COMMIT;
