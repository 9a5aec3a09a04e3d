-- The reviewed schema, and the versions it was reviewed under: a change needs one raised.
-- version MvxVersion 10
CREATE TABLE `MvxArticulos` (
    `IdUser` INT,
    `Codigo` VARCHAR(20),
    `CBarras` VARCHAR(20),
    `Nombre` VARCHAR(50),
    `Descripcion` LONGTEXT,
    `Familia` VARCHAR(4),
    `Precio1` DECIMAL(16,4) DEFAULT 0,
    `Precio2` DECIMAL(16,4) DEFAULT 0,
    `Precio3` DECIMAL(16,4) DEFAULT 0,
    `Precio4` DECIMAL(16,4) DEFAULT 0,
    `Precio5` DECIMAL(16,4) DEFAULT 0,
    `Dto1` DECIMAL(6,2) DEFAULT 0,
    `Dto2` DECIMAL(6,2) DEFAULT 0,
    `Dto3` DECIMAL(6,2) DEFAULT 0,
    `Dto4` DECIMAL(6,2) DEFAULT 0,
    `Dto5` DECIMAL(6,2) DEFAULT 0,
    `TipoIva` VARCHAR(1),
    `IvaIncluido` VARCHAR(1),
    `CStock` VARCHAR(1),
    `Ubicacion` VARCHAR(10),
    `Temporada` VARCHAR(5),
    `Baja` VARCHAR(1),
    `Stock` DECIMAL(16,4) DEFAULT 0,
    `StockPenC` DECIMAL(16,4) DEFAULT 0,
    `StockPenV` DECIMAL(16,4) DEFAULT 0,
    `StockPenT` DECIMAL(16,4) DEFAULT 0,
    `StockRes` DECIMAL(16,4) DEFAULT 0,
    `Existencias` DECIMAL(16,4) DEFAULT 0,
    `Beneficio` DECIMAL(16,4) DEFAULT 0,
    `Margen` DECIMAL(16,4) DEFAULT 0,
    `PMC` DECIMAL(16,4) DEFAULT 0,
    `Costo` DECIMAL(16,4) DEFAULT 0,
    `Proveedor` VARCHAR(6),
    `RefProveedor` VARCHAR(30),
    `LastUpdate` TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    `DeleteReg` VARCHAR(1),
    PRIMARY KEY (`IdUser`,`Codigo`)
) ENGINE=InnoDB;
CREATE INDEX `IdxCBarras` ON `MvxArticulos` (`IdUser`,`CBarras`);
CREATE INDEX `IdxLastUpdate` ON `MvxArticulos` (`IdUser`,`LastUpdate`);
CREATE INDEX `IdxRefProveedor` ON `MvxArticulos` (`IdUser`,`RefProveedor`);
CREATE TABLE `MvxCodBarras` (
    `IdUser` INT,
    `Articulo` VARCHAR(20),
    `NLinea` INT,
    `CBarras` VARCHAR(20),
    `LastUpdate` TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    `DeleteReg` VARCHAR(1),
    PRIMARY KEY (`IdUser`,`Articulo`,`NLinea`,`CBarras`)
) ENGINE=InnoDB;
CREATE INDEX `IdxCBarras` ON `MvxCodBarras` (`IdUser`,`CBarras`);
CREATE INDEX `IdxLastUpdate` ON `MvxCodBarras` (`IdUser`,`LastUpdate`);
CREATE TABLE `MvxVariaciones` (
    `IdUser` INT,
    `Articulo` VARCHAR(20),
    `NLinea` INT,
    `Variacion` VARCHAR(20),
    `Nombre` VARCHAR(50),
    `CBarras` VARCHAR(20),
    `Precio` DECIMAL(16,4) DEFAULT 0,
    `Stock` DECIMAL(16,4) DEFAULT 0,
    `StockRes` DECIMAL(16,4) DEFAULT 0,
    `LastUpdate` TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    `DeleteReg` VARCHAR(1),
    PRIMARY KEY (`IdUser`,`Articulo`,`NLinea`)
) ENGINE=InnoDB;
CREATE INDEX `IdxCBarras` ON `MvxVariaciones` (`IdUser`,`CBarras`);
CREATE INDEX `IdxLastUpdate` ON `MvxVariaciones` (`IdUser`,`LastUpdate`);
CREATE TABLE `MvxStocks` (
    `IdUser` INT,
    `Articulo` VARCHAR(20),
    `Variacion` VARCHAR(20),
    `Tienda` VARCHAR(1),
    `Stock` DECIMAL(16,4) DEFAULT 0,
    `StockPenC` DECIMAL(16,4) DEFAULT 0,
    `StockPenV` DECIMAL(16,4) DEFAULT 0,
    `StockPenT` DECIMAL(16,4) DEFAULT 0,
    `StockRes` DECIMAL(16,4) DEFAULT 0,
    `Existencias` DECIMAL(16,4) DEFAULT 0,
    `LastUpdate` TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    `DeleteReg` VARCHAR(1),
    PRIMARY KEY (`IdUser`,`Articulo`,`Variacion`,`Tienda`)
) ENGINE=InnoDB;
CREATE INDEX `IdxLastUpdate` ON `MvxStocks` (`IdUser`,`LastUpdate`);
CREATE TABLE `MvxTarjetas` (
    `IdUser` INT,
    `Codigo` VARCHAR(6),
    `Nombre` VARCHAR(40),
    `Tarjeta` VARCHAR(20),
    `LastUpdate` TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    `DeleteReg` VARCHAR(1),
    PRIMARY KEY (`IdUser`,`Codigo`)
) ENGINE=InnoDB;
CREATE INDEX `IdxTarjeta` ON `MvxTarjetas` (`IdUser`,`Tarjeta`);
CREATE INDEX `IdxLastUpdate` ON `MvxTarjetas` (`IdUser`,`LastUpdate`);
CREATE TABLE `MvxDocumentos` (
    `IdUser` INT,
    `IdScanner` INT,
    `Tienda` VARCHAR(4),
    `Numero` INT,
    `Tipo` VARCHAR(2),
    `Fecha` DATE,
    `Hora` VARCHAR(5),
    `Vendedor` VARCHAR(6),
    `IdEnvio` VARCHAR(24) DEFAULT '',
    PRIMARY KEY (`IdUser`,`IdScanner`,`Tienda`,`Numero`)
) ENGINE=InnoDB;
CREATE TABLE `MvxLineas` (
    `IdUser` INT,
    `IdScanner` INT,
    `Tienda` VARCHAR(4),
    `Numero` INT,
    `NLinea` INT,
    `Fecha` DATE,
    `Hora` VARCHAR(5),
    `Articulo` VARCHAR(20),
    `CBarras` VARCHAR(20),
    `Cantidad` DECIMAL(14,4) DEFAULT 0,
    `Precio` DECIMAL(14,4) DEFAULT 0,
    `Importe` DECIMAL(14,4) DEFAULT 0,
    `Estado` VARCHAR(15),
    `Variacion` VARCHAR(20) DEFAULT '',
    `FechaIni` DATE,
    `HoraIni` VARCHAR(5),
    `StockIni` DECIMAL(14,4) DEFAULT 0,
    PRIMARY KEY (`IdUser`,`IdScanner`,`Tienda`,`Numero`,`NLinea`)
) ENGINE=InnoDB;
CREATE TABLE `MvxUsuarios` (
    `IdUser` INT,
    `Usuario` VARCHAR(100),
    `Clave` VARCHAR(100),
    `Version` VARCHAR(4) DEFAULT '',
    `Build` INT DEFAULT 0,
    `Licencia` VARCHAR(8),
    PRIMARY KEY (`Usuario`)
) ENGINE=InnoDB;
